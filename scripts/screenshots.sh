#!/usr/bin/env bash
# Draws the pictures the desktop metadata lists (packaging/metainfo.xml.in),
# to be published under VARNEL_SCREENSHOT_BASE.
#   bash scripts/screenshots.sh [output folder, default build/screenshots]
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-build/screenshots}"
bash scripts/setup.sh release varnel
mkdir -p "$out"
out="$(cd "$out" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# shot NAME WxH [OPTIONS...]: a few moves (on a game screen), then the picture.
shot() {
  local name=$1 size=$2
  shift 2
  printf 'frames 30\nplace 0 7 0\nplace 1 7 4\nplace 2 4 2\nwait 2\nscreenshot %s\n' "$out/$name.png" |
    ./build/release/varnel --headless --seed 4 --data-dir "$tmp/$name" --screen "$size" "$@" --script - >/dev/null
}
shot classic-landscape 1280x720 --play classic
shot hexa-landscape 1280x720 --play hexa
printf 'frames 30\nscreenshot %s\n' "$out/main-portrait.png" |
  ./build/release/varnel --headless --data-dir "$tmp/main" --screen 720x1280 --script - >/dev/null
ls -l "$out"
