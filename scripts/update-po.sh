#!/usr/bin/env bash
# After adding or changing a text the player reads: extracts po/varnel.pot
# afresh and merges it into every language's po/LANG.po, where new messages
# then wait untranslated and changed ones fuzzy (with the previous source
# beside them) until a translator has seen them. po/README.md has the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/extract-messages.sh po/varnel.pot
while read -r lang; do
  case "$lang" in '' | '#'*) continue ;; esac
  msgmerge --quiet --update --backup=none --previous "po/$lang.po" po/varnel.pot
done <po/LINGUAS
python3 scripts/check-catalogues.py || true
