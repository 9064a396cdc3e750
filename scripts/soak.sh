#!/usr/bin/env bash
# Builds the AddressSanitizer game and plays GAMES bot games (default 100)
# in every mode through the headless driver: placing pieces, boosters, undo,
# second chances, focus loss, restarts of the game and of the program, and
# the guided game. Fails on any sanitizer report, an unclean exit or a
# broken invariant of the dump (scripts/soak.py says which ones).
#   bash scripts/soak.sh [GAMES] [-- soak.py options: --seed N --jobs N]
set -euo pipefail
cd "$(dirname "$0")/.."

games="${1:-100}"
shift || true
[ "${1:-}" = "--" ] && shift
bash scripts/setup.sh asan varnel
python3 scripts/soak.py "$games" --binary build/asan/varnel --jobs "${SOAK_JOBS:-4}" "$@"
