#!/usr/bin/env python3
"""Checks that no text shown to the player bypasses translation.

A Text's words are a plat::Label, which a string cannot become by accident:
a Label is a message (plat::tr, trc, trn, trnc), a number, or verbatim text.
So this checks the two doors the types leave open:
- every marker's text is a string literal, which xgettext extracts;
- every plat::Label::verbatim is one of those listed in
  po/verbatim-labels.txt, with why it needs no translation, and every entry
  listed is still used.
Prints what is wrong and exits 1."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ALLOWED = os.path.join(ROOT, "po", "verbatim-labels.txt")
# Where the markers and Label are defined.
EXEMPT = {"src/engine/translation.h", "src/engine/label.h", "src/engine/label.cpp"}
MARKER = re.compile(r"(?<![\w.>:])(?:plat::)?(tr|trc|trn|trnc)\s*\(")
VERBATIM = re.compile(r"Label::verbatim\s*\(")
LITERAL = re.compile(r'\s*"(?:[^"\\]|\\.)*"\s*')


def strip_comments(text):
    # Keeps string literals, drops // and /* */ comments (line breaks stay, for line numbers).
    out, i, n = [], 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text[i] == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text[i] == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def arguments(text, open_paren):
    """The top-level arguments of the call whose '(' is at open_paren."""
    depth, i, start, args = 0, open_paren, open_paren + 1, []
    while i < len(text):
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < len(text) and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[start:i])
                return args
        elif c == "," and depth == 1:
            args.append(text[start:i])
            start = i + 1
        i += 1
    return args


def norm(s):
    return " ".join(s.split())


def main():
    problems = []
    allowed = {}
    for line in open(ALLOWED, encoding="utf-8"):
        if not line.strip() or line.startswith("#"):
            continue
        parts = [p.strip() for p in line.split(" | ")]
        if len(parts) != 3 or not parts[2]:
            problems.append(f"po/verbatim-labels.txt: not 'file | argument | why': {line.strip()}")
            continue
        allowed[(parts[0], norm(parts[1]))] = False
    sources = []
    for folder, _, files in os.walk(os.path.join(ROOT, "src")):
        for f in files:
            if f.endswith((".cpp", ".h")):
                sources.append(os.path.relpath(os.path.join(folder, f), ROOT))
    markers = 0
    for rel in sorted(sources):
        if rel in EXEMPT:
            continue
        text = strip_comments(open(os.path.join(ROOT, rel), encoding="utf-8").read())
        for m in MARKER.finditer(text):
            line = text.count("\n", 0, m.start()) + 1
            args = arguments(text, m.end() - 1)
            if not args or not all(LITERAL.fullmatch(a) for a in args):
                problems.append(f"{rel}:{line}: {m.group(1)}( takes string literals only, for xgettext to see them")
            markers += 1
        for m in VERBATIM.finditer(text):
            line = text.count("\n", 0, m.start()) + 1
            args = arguments(text, m.end() - 1)
            key = (rel, norm(args[0]) if args else "")
            if key in allowed:
                allowed[key] = True
            else:
                problems.append(f"{rel}:{line}: Label::verbatim({key[1]}) shows text no catalogue translates; "
                                "make it a message, or list it in po/verbatim-labels.txt with why")
    for (rel, arg), used in allowed.items():
        if not used:
            problems.append(f"po/verbatim-labels.txt: {rel} no longer shows {arg}; drop the entry")
    for p in problems:
        print(p)
    print(f"{markers} messages, {len(allowed)} verbatim labels: " + ("fine" if not problems else f"{len(problems)} problems"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
