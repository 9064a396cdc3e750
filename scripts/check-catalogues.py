#!/usr/bin/env python3
"""Checks the catalogues in po/ (the game's, LANG.po, and the manual page's,
man/LANG.po): each language of LINGUAS passes msgfmt --check with every
message translated and none fuzzy; each holds exactly the messages of its
template (varnel.pot, man/varnel.6.pot), which holds exactly what
scripts/extract-messages.sh finds in the sources now; a translation keeps
its source's rich-text tags (the manual page's B<> and I<> markup) and line
breaks; each game catalogue says its language's name and has a plural rule
with the right count of forms. Prints what is wrong and exits 1."""
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PO = os.path.join(ROOT, "po")
TAG = re.compile(r"</?(?:color(?:=[^>]*)?|b|size(?:=[^>]*)?)>")
MAN_MARKUP = re.compile(r"[BIR]<")
problems = []


def problem(text):
    problems.append(text)


def unquote(s):
    out, i = [], 1
    while i < len(s) - 1:
        c = s[i]
        if c == "\\":
            nxt = s[i + 1]
            out.append({"n": "\n", "t": "\t", '"': '"', "\\": "\\"}.get(nxt, "\\" + nxt))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def entries(path):
    """(context, id) -> {"plural": id_plural or None, "strs": [msgstr...], "fuzzy": bool}"""
    text = subprocess.run(["msgcat", "--no-wrap", path], capture_output=True, text=True, check=True).stdout
    found = {}
    for block in text.strip().split("\n\n"):
        fields, cur, fuzzy = {}, None, False
        for line in block.split("\n"):
            if line.startswith("#,") and "fuzzy" in line:
                fuzzy = True
            if line.startswith("#"):
                continue
            m = re.match(r'(msgctxt|msgid_plural|msgid|msgstr(?:\[\d+\])?) (".*")$', line)
            if m:
                cur = m.group(1)
                fields[cur] = unquote(m.group(2))
            elif line.startswith('"') and cur:
                fields[cur] += unquote(line)
        if "msgid" not in fields:
            continue
        strs = [fields[k] for k in sorted(k for k in fields if k.startswith("msgstr"))]
        found[(fields.get("msgctxt"), fields["msgid"])] = {
            "plural": fields.get("msgid_plural"), "strs": strs, "fuzzy": fuzzy}
    return found


def name(key):
    ctx, mid = key
    return (ctx + " | " if ctx else "") + repr(mid)


def check_language(lang, path, pot, markup, game):
    run = subprocess.run(["msgfmt", "--check", "--statistics", "-o", os.devnull, path],
                         capture_output=True, text=True)
    stats = run.stderr.strip().splitlines()[-1] if run.stderr.strip() else ""
    if run.returncode != 0:
        problem(f"{path}: msgfmt --check fails:\n{run.stderr}")
    elif "fuzzy" in stats or "untranslated" in stats:
        problem(f"{path}: {stats}")
    po = entries(path)
    header = po.pop((None, ""), {"strs": [""]})["strs"][0]
    m = re.search(r"^Plural-Forms:\s*nplurals\s*=\s*(\d+)", header, re.M)
    nplurals = int(m.group(1)) if m else 0
    if game and not m:
        problem(f"{path}: no Plural-Forms header")
    if not re.search(r"^Language:\s*" + re.escape(lang) + r"\s*$", header, re.M):
        problem(f"{path}: its Language header does not say {lang}")
    for key in sorted(set(pot) - set(po), key=str):
        problem(f"{path}: lacks {name(key)}: run scripts/update-po.sh and translate it")
    for key in sorted(set(po) - set(pot), key=str):
        problem(f"{path}: has {name(key)}, which its template does not")
    for key, e in po.items():
        if key not in pot:
            continue
        if e["fuzzy"]:
            problem(f"{path}: {name(key)} is fuzzy")
        if e["plural"] and len(e["strs"]) != nplurals:
            problem(f"{path}: {name(key)} has {len(e['strs'])} forms, not {nplurals}")
        for s in e["strs"]:
            if not s:
                problem(f"{path}: {name(key)} is not translated")
                continue
            if sorted(markup.findall(s)) != sorted(markup.findall(key[1])):
                problem(f"{path}: {name(key)} does not keep its markup: {s!r}")
            if s.count("\n") != key[1].count("\n"):
                problem(f"{path}: {name(key)} breaks its lines differently: {s!r}")
        if game and key == ("the name of this language, in itself", "English") and e["strs"] == ["English"]:
            problem(f"{path}: its name is left as English")


def main():
    langs = [l.strip() for l in open(os.path.join(PO, "LINGUAS")) if l.strip() and not l.startswith("#")]
    sets = [("varnel.pot", "", TAG, True), (os.path.join("man", "varnel.6.pot"), "man", MAN_MARKUP, False)]
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run(["bash", os.path.join(ROOT, "scripts", "extract-messages.sh"), tmp], check=True)
        counts = []
        for template, folder, markup, game in sets:
            on_disk = sorted(f[:-3] for f in os.listdir(os.path.join(PO, folder)) if f.endswith(".po"))
            if sorted(langs) != on_disk:
                problem(f"LINGUAS lists {sorted(langs)} but po/{folder} holds {on_disk}")
            pot = entries(os.path.join(PO, template))
            fresh = entries(os.path.join(tmp, template))
            for key in sorted(set(fresh) - set(pot), key=str):
                problem(f"po/{template} lacks {name(key)}, which the sources show: run scripts/update-po.sh")
            for key in sorted(set(pot) - set(fresh), key=str):
                problem(f"po/{template} still has {name(key)}, which no source shows now: run scripts/update-po.sh")
            pot.pop((None, ""), None)
            counts.append(len(pot))
            for lang in langs:
                path = os.path.join(PO, folder, lang + ".po")
                if os.path.exists(path):
                    check_language(lang, path, pot, markup, game)
    for p in problems:
        print(p)
    print(f"{len(langs)} languages, {counts[0]} messages and {counts[1]} of the manual page: " +
          ("fine" if not problems else f"{len(problems)} problems"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
