#!/usr/bin/env bash
# Writes the template of the game's catalogue (po/varnel.pot, or the file
# named) from everything the player reads: the sources' marked messages
# (plat::tr, trc, trn, trnc), the menu entry's comment, generic name and
# keywords, and the AppStream metadata's texts. scripts/update-po.sh runs it
# and merges the result into every language; the tests run it to see that
# the committed template is current.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-po/varnel.pot}"

its=""
for f in /usr/share/gettext-*/its/metainfo.its /usr/share/gettext/its/metainfo.its; do
  if [ -f "$f" ]; then its="$f"; break; fi
done
[ -n "$its" ] || { echo "no ITS rules for AppStream metadata (install gettext)" >&2; exit 1; }

common=(--from-code=UTF-8 --package-name=varnel --msgid-bugs-address=varnel@users.noreply.github.com
  --add-comments=TRANSLATORS: --sort-by-file)
tmp="$(mktemp)"
trap 'rm -f "$tmp"' EXIT
# The sources of the checkout (new files too), or every one outside git.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files --cached --others --exclude-standard 'src/*.cpp' 'src/*.h' | LC_ALL=C sort >"$tmp"
else
  find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort >"$tmp"
fi
xgettext "${common[@]}" --language=C++ -k --keyword=tr --keyword=trc:1c,2 --keyword=trn:1,2 \
  --keyword=trnc:1c,2,3 --files-from="$tmp" -o "$out"
xgettext "${common[@]}" --join-existing --language=Desktop -k -kGenericName -kComment -kKeywords \
  packaging/varnel.desktop.in -o "$out"
xgettext "${common[@]}" --join-existing --its="$its" packaging/metainfo.xml.in -o "$out"
