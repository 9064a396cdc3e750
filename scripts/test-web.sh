#!/usr/bin/env bash
# Builds the browser version and plays it in headless Chromium as a phone
# (tests/web/web_test.js): a local server on a free port of 127.0.0.1, a
# browser profile of its own, both gone at the end; every wait has a time
# limit. Its main screen is compared with the desktop program's (the dev
# build's, made here when missing). Screenshots go to build/web/test-shots.
# Any failure fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-web.sh
bash scripts/setup.sh dev varnel
echo "== tests (web)"
rm -rf build/web/test-shots
NODE_PATH=/usr/share/nodejs timeout 600 node tests/web/web_test.js build/web/site build/web/test-shots build/dev/varnel
