#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the release build with
# warnings as errors, the dev build, the AddressSanitizer build, then the
# browser build in headless Chromium (scripts/test-web.sh). Window tests run
# under Xvfb. Any failure fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc 2>/dev/null || echo 2)"
run_suite() {
  local preset="$1"
  bash scripts/setup.sh "$preset"
  echo "== tests ($preset)"
  # Window tests need a display; Xvfb gives them one.
  xvfb-run -a -s '-screen 0 720x1280x24' \
    ctest --preset "$preset" -j"$jobs" --timeout 300
}

# The release build must compile without a warning too.
bash scripts/setup.sh release-werror

run_suite dev
# Kills at random moments lose no accepted move (a short run; the full one is
# `python3 scripts/crash_test.py 1000`).
echo "== crash test"
python3 scripts/crash_test.py 40 --binary build/dev/varnel --seed 1
if [ "${VARNEL_SKIP_ASAN:-0}" != "1" ]; then
  run_suite asan
  echo "== soak"
  bash scripts/soak.sh 1000 -- --seed 1
fi
if [ "${VARNEL_SKIP_WEB:-0}" != "1" ]; then
  bash scripts/test-web.sh
fi
echo "All tests passed."
