#!/usr/bin/env bash
# Sets everything up and starts the game in a window. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh release varnel
exec ./build/release/varnel "$@"
