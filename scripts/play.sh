#!/usr/bin/env bash
# Sets everything up and starts the game in a window. Installs only what
# building and playing need (scripts/test.sh brings the test tools). Extra
# arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
VARNEL_PLAY_ONLY=1 bash scripts/setup.sh release varnel
exec ./build/release/varnel "$@"
