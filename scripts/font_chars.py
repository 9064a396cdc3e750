#!/usr/bin/env python3
"""The characters the game can show, for cutting its fonts down in the
browser build: every character of the program's sources and assets (the
labels are string literals there), of the translation catalogues
(po/*.po, when there are any) and a safety set of letters (Latin, Latin
Extended, Greek, Cyrillic) and punctuation, so a name or a translation
added later still shows. Writes one U+XXXX per line for pyftsubset's
--unicodes-file, and leaves the file alone when nothing changed (the fonts
are then not cut again).
    font_chars.py OUT_FILE SOURCE_ROOT"""

import pathlib
import sys

SAFETY = [
    (0x0020, 0x007E),  # Basic Latin
    (0x00A0, 0x00FF),  # Latin-1 Supplement
    (0x0100, 0x024F),  # Latin Extended-A and -B
    (0x0370, 0x03FF),  # Greek
    (0x0400, 0x052F),  # Cyrillic and its supplement
    (0x1E00, 0x1EFF),  # Latin Extended Additional
    (0x2000, 0x206F),  # General Punctuation
    (0x20A0, 0x20BF),  # currency signs
    (0x2100, 0x215F),  # letterlike symbols, number forms
    (0x2190, 0x21FF),  # arrows
    (0x2212, 0x2212),  # minus
    (0xFFFD, 0xFFFD),  # the replacement character
]


def shown_files(root):
    for pattern in ("src/**/*.cpp", "src/**/*.h", "assets/**/*.xml", "po/*.po"):
        yield from sorted(root.glob(pattern))


def main():
    out, root = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    chars = set()
    for lo, hi in SAFETY:
        chars.update(range(lo, hi + 1))
    for f in shown_files(root):
        text = f.read_text(encoding="utf-8", errors="ignore")
        chars.update(ord(c) for c in text if ord(c) >= 0x20)
    text = "".join("U+%04X\n" % c for c in sorted(chars))
    if not out.exists() or out.read_text() != text:
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_text(text)


if __name__ == "__main__":
    main()
