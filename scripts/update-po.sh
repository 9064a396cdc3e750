#!/usr/bin/env bash
# After adding or changing a text the player reads (or the manual page):
# extracts po/varnel.pot and po/man/varnel.6.pot afresh and merges them into
# every language's po/LANG.po and po/man/LANG.po, where new messages then
# wait untranslated and changed ones fuzzy (with the previous source beside
# them) until a translator has seen them. po/README.md has the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/extract-messages.sh po
while read -r lang; do
  case "$lang" in '' | '#'*) continue ;; esac
  for pair in "po/$lang.po po/varnel.pot" "po/man/$lang.po po/man/varnel.6.pot"; do
    set -- $pair
    if [ -f "$1" ]; then
      msgmerge --quiet --update --backup=none --previous "$1" "$2"
    else
      msginit --no-translator --locale="$lang" --input="$2" --output-file="$1"
    fi
  done
done <po/LINGUAS
python3 scripts/check-catalogues.py || true
