#!/usr/bin/env bash
# The whole thing on this machine: builds the browser version
# (scripts/build-web.sh) and varnel-server, then serves both on 127.0.0.1,
# one origin: the game at /, the API at /api/v1, the scores in
# build/serve/scores.sqlite. Ctrl+C stops it.
#   bash scripts/serve.sh [PORT]     (default 8787)
#   SERVE_SKIP_WEB=1 serves the browser build already in build/web/site.
set -euo pipefail
cd "$(dirname "$0")/.."

port="${1:-8787}"
if [ "${SERVE_SKIP_WEB:-0}" != 1 ] || [ ! -f build/web/site/index.html ]; then
  bash scripts/build-web.sh
fi
bash scripts/setup.sh release varnel-server
mkdir -p build/serve
echo "== serving the game on http://127.0.0.1:$port/ (API under /api/v1)"
exec build/release/src/server/varnel-server --listen "127.0.0.1:$port" \
  --db sqlite:build/serve/scores.sqlite --static build/web/site
