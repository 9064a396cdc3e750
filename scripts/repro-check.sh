#!/usr/bin/env bash
# Builds the game twice from the same source, in two folders of different
# names and depths, and checks that the two binaries are the same byte for
# byte (stripped, as the package ships it): nothing of the machine's paths
# gets into the game. Too slow for the test command (two release builds);
# the package test checks the cheaper half, that the packaged binary holds
# no path of its build.
#   bash scripts/repro-check.sh     VARNEL_JOBS=N builds with N jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --list release | grep -q . && bash scripts/setup.sh release varnel >/dev/null

jobs="${VARNEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
tmp="$(mktemp -d -t varnel-repro.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
sums=()
for place in one/src "a folder/two/deeper/varnel"; do
  src="$tmp/$place"
  mkdir -p "$src"
  # The committed source, as a clean clone has it.
  git archive HEAD | tar -x -C "$src"
  echo "== building in $src"
  cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DVARNEL_TESTS=OFF -DVARNEL_BENCH=OFF >"$tmp/configure.log"
  cmake --build "$src/build" -j"$jobs" --target varnel >"$tmp/build.log" 2>&1 || { tail -30 "$tmp/build.log"; exit 1; }
  strip -o "$src/varnel.stripped" "$src/build/varnel"
  sums+=("$(sha256sum "$src/varnel.stripped" | cut -d' ' -f1)")
done
if [ "${sums[0]}" = "${sums[1]}" ]; then
  echo "The same binary from both folders: ${sums[0]}"
else
  echo "The binaries differ: ${sums[0]} and ${sums[1]}" >&2
  exit 1
fi
