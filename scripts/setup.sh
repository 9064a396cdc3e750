#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test, and
# configures and builds the given preset (or one target of it). Quick when
# everything is in place.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh

preset="${1:-release}"
target="${2:-}"  # one build target, or everything

packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
  libpugixml-dev libsqlite3-dev libcli11-dev nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core sox python3
  xvfb xauth xdotool imagemagick x11-utils
  desktop-file-utils appstream dpkg-dev file
  libboost-dev libpqxx-dev libssl-dev libicu-dev postgresql-15
  gettext locales-all po4a
)
# The fuzz preset builds with clang-14 and its libFuzzer runtime.
if [ "$preset" = fuzz ]; then packages+=(clang-14 libclang-rt-14-dev); fi

need_packages "${packages[@]}"

jobs="$(nproc 2>/dev/null || echo 2)"
cmake --preset "$preset" >/dev/null
if [ -n "$target" ]; then
  cmake --build --preset "$preset" -j"$jobs" --target "$target"
else
  cmake --build --preset "$preset" -j"$jobs"
fi
