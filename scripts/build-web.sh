#!/usr/bin/env bash
# Builds the browser version into build/web/site: the page, its script, wasm
# and data package, manifest, offline cache and icons, for any static web
# server (over http; a file:// page cannot load its wasm). The first run
# installs the Debian packages and builds the libraries (scripts/setup-web.sh),
# which takes several minutes; later runs reuse them.
#   bash scripts/build-web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/web-cache.sh

bash scripts/setup-web.sh
jobs="${VARNEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
export NODE_PATH=/usr/share/nodejs
echo "== web: building the game"
cmake --preset web -DVARNEL_WEB_PREFIX="$web_cache/prefix" >/dev/null
cmake --build --preset web -j"$jobs"

site=build/web/site
for f in index.html varnel.js varnel.wasm varnel.data manifest.webmanifest sw.js icons/icon-192.png; do
  [ -s "$site/$f" ] || { echo "build-web: $site/$f is missing" >&2; exit 1; }
done
# The offline cache is named after this build's files, so a new build
# replaces the old one in the players' browsers.
stamp="$(cat "$site/varnel.js" "$site/varnel.wasm" "$site/varnel.data" "$site/index.html" | sha256sum | cut -c1-16)"
sed "s/@BUILD@/$stamp/" web/sw.js >"$site/sw.js"
# Each file also precompressed beside itself (NAME.gz, NAME.br), for a
# server that sends what the browser accepts; pictures are compressed already.
find "$site" -type f ! -name '*.gz' ! -name '*.br' ! -name '*.png' -print0 |
  while IFS= read -r -d '' f; do
    gzip -9 -n -c "$f" >"$f.gz.part" && mv "$f.gz.part" "$f.gz"
    if command -v brotli >/dev/null; then brotli -q 11 -f -n -o "$f.br" "$f"; fi
  done
find "$site" -name '*.part' -delete
sizes() { find "$site" -type f "$@" -printf '%s\n' | awk '{s += $1} END {printf "%.2f MB", s / 1e6}'; }
echo "== web: $site is ready: $(sizes ! -name '*.gz' ! -name '*.br') as it is," \
  "$(sizes \( -name '*.br' -o -name '*.png' \)) with brotli"
