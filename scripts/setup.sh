#!/usr/bin/env bash
# Installs the Debian packages the game needs and configures and builds the
# given preset (or one target of it). Quick when everything is in place.
#   bash scripts/setup.sh [PRESET [TARGET]]
# By default it installs what building, playing and testing need;
# VARNEL_PLAY_ONLY=1 (scripts/play.sh) installs only what building and
# playing need, and then builds without the tests and benchmarks unless
# their libraries are there already.
# `bash scripts/setup.sh --list [PRESET]` prints the packages it would
# install that are missing, and installs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh

list_only=0
if [ "${1:-}" = "--list" ]; then
  list_only=1
  shift
fi
preset="${1:-release}"
target="${2:-}"  # one build target, or everything

# Building and playing.
play_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  libpugixml-dev libsqlite3-dev libcli11-dev nlohmann-json3-dev zlib1g-dev
  fonts-dejavu-core gettext po4a
)
# The tests, benchmarks and package checks: test libraries, a display for
# window tests and a window manager for the window's place, pictures,
# sounds, the package's validators.
# The leaderboard server (built beside the game) and its database, and
# every language's locale.
test_packages=(
  git googletest libgtest-dev libgmock-dev libbenchmark-dev
  sox python3
  xvfb xauth xdotool imagemagick x11-utils openbox
  desktop-file-utils appstream dpkg-dev file lintian man-db
  libboost-dev libpqxx-dev libssl-dev libicu-dev postgresql-15
  locales-all
)
packages=("${play_packages[@]}")
if [ "${VARNEL_PLAY_ONLY:-0}" != "1" ]; then packages+=("${test_packages[@]}"); fi
# The fuzz preset builds with clang-14 and its libFuzzer runtime.
if [ "$preset" = fuzz ]; then packages+=(clang-14 libclang-rt-14-dev); fi

if [ "$list_only" = 1 ]; then
  missing_packages "${packages[@]}"
  exit 0
fi
need_packages "${packages[@]}"

configure=()
if [ "${VARNEL_PLAY_ONLY:-0}" = "1" ]; then
  # Without the test libraries (or the server's) the build leaves out what needs them.
  if [ -n "$(missing_packages libgtest-dev libgmock-dev libbenchmark-dev)" ]; then
    configure+=(-DVARNEL_TESTS=OFF -DVARNEL_BENCH=OFF)
  else
    configure+=(-DVARNEL_TESTS=ON -DVARNEL_BENCH=ON)
  fi
  if [ -n "$(missing_packages libboost-dev libpqxx-dev libssl-dev libicu-dev)" ]; then
    configure+=(-DVARNEL_SERVER=OFF)
  else
    configure+=(-DVARNEL_SERVER=ON)
  fi
fi

jobs="${VARNEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake --preset "$preset" "${configure[@]}" >/dev/null
if [ -n "$target" ]; then
  cmake --build --preset "$preset" -j"$jobs" --target "$target"
else
  cmake --build --preset "$preset" -j"$jobs"
fi
