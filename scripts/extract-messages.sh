#!/usr/bin/env bash
# Writes the templates of the catalogues into po/ (or the folder named):
# varnel.pot, the game's, from everything the player reads: the sources'
# marked messages (plat::tr, trc, trn, trnc), the menu entry's comment,
# generic name and keywords, and the AppStream metadata's texts; and
# man/varnel.6.pot, the manual page's paragraphs (po4a). scripts/update-po.sh
# runs it and merges the result into every language; the tests run it to see
# that the committed templates are current.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-po}"
out="$dir/varnel.pot"
mkdir -p "$dir/man"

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

# The manual page, paragraph by paragraph; po4a merges into an existing file.
rm -f "$dir/man/varnel.6.pot"
po4a-updatepo --format man --master packaging/varnel.6.in --master-charset UTF-8 --package-name varnel \
  --msgid-bugs-address varnel@users.noreply.github.com --po "$dir/man/varnel.6.pot" >/dev/null 2>&1
