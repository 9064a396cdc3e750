#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the release build with
# warnings as errors, the dev build and its tests (window tests under Xvfb),
# the crash test, the AddressSanitizer build, its tests and the soak, then
# the browser build in headless Chromium (scripts/test-web.sh). Says first
# what it will install, then prints a line per stage; everything the stages
# print goes to build/test.log, whose end is shown when a stage fails. Any
# failure fails the run.
#   bash scripts/test.sh        VARNEL_SKIP_ASAN=1, VARNEL_SKIP_WEB=1 leave those parts out;
#                               VARNEL_JOBS=N builds and tests N at a time (default: every core)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh

mkdir -p build
log=build/test.log
: >"$log"
web=1
[ "${VARNEL_SKIP_WEB:-0}" = "1" ] && web=0
asan=1
[ "${VARNEL_SKIP_ASAN:-0}" = "1" ] && asan=0

# ---- What will be installed, before anything is.
mapfile -t packages < <(bash scripts/setup.sh --list dev)
web_plan=()
if [ "$web" = 1 ]; then mapfile -t web_plan < <(bash scripts/setup-web.sh --list); fi
for line in "${web_plan[@]}"; do
  case "$line" in package\ *) packages+=("${line#package }") ;; esac
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sed '/^$/d' | sort -u)
if ((${#packages[@]})); then
  echo "test.sh installs these Debian packages: ${packages[*]}"
  as_root apt-get "${apt_wait[@]}" update -qq >>"$log" 2>&1
  # apt says how much it fetches and how much room it takes, and installs nothing.
  LC_ALL=C as_root apt-get "${apt_wait[@]}" install --assume-no --no-install-recommends "${packages[@]}" 2>/dev/null |
    grep -E '^(Need to get|After this operation)' | sed 's/^/  /' || true
fi
for line in "${web_plan[@]}"; do
  case "$line" in
    source\ *) echo "It adds to apt's sources, to fetch the browser libraries' source packages: ${line#source }" ;;
  esac
done
libraries="$(printf '%s\n' "${web_plan[@]}" | sed -n 's/^library //p' | tr '\n' ' ')"
if [ -n "$libraries" ]; then
  echo "It builds the browser libraries from Debian's source packages (some minutes, once): $libraries"
fi
echo "Every stage's output: $log"

# ---- The stages.
total=0
# stage NAME COMMAND...: one line saying how it went; on failure the end of the log.
stage() {
  local name="$1" start=$SECONDS
  shift
  printf '%-34s ' "$name"
  echo "==== $name: $*" >>"$log"
  local from
  from=$(($(wc -l <"$log") + 1))
  if "$@" >>"$log" 2>&1; then
    local counted
    counted="$(tail -n +"$from" "$log" | grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+|web: [0-9]+ passed, [0-9]+ failed' | tail -1 || true)"
    local n
    n="$(grep -Eo 'out of [0-9]+$|web: [0-9]+' <<<"$counted" | grep -Eo '[0-9]+' || true)"
    total=$((total + ${n:-0}))
    echo "ok  $((SECONDS - start)) s${counted:+  ($counted)}"
  else
    echo "FAILED after $((SECONDS - start)) s"
    echo "---- the end of $log:"
    tail -n 80 "$log" | cut -c1-240
    echo "---- (the whole output is in $log)"
    echo "tests: $total passed, 1 failed"
    exit 1
  fi
}

jobs="${VARNEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
suite() {
  # Window tests need a display; Xvfb gives them one. A failure runs the
  # failed tests again alone, so the log ends with just their output.
  local display=(xvfb-run -a -s '-screen 0 720x1280x24')
  "${display[@]}" ctest --preset "$1" -j"$jobs" --timeout 300 && return 0
  echo "==== the failed tests again, alone:"
  "${display[@]}" ctest --preset "$1" --rerun-failed --output-on-failure --timeout 300 || true
  return 1
}

((${#packages[@]})) && stage "installing packages" need_packages "${packages[@]}"
# The release build must compile without a warning too.
stage "release build (warnings as errors)" bash scripts/setup.sh release-werror
stage "dev build" bash scripts/setup.sh dev
stage "dev tests" suite dev
# Kills at random moments lose no accepted move (a short run; the full one
# is `python3 scripts/crash_test.py 1000`).
stage "crash test" python3 scripts/crash_test.py 40 --binary build/dev/varnel --seed 1
if [ "$asan" = 1 ]; then
  stage "sanitizer build" bash scripts/setup.sh asan
  stage "sanitizer tests" suite asan
  stage "soak" bash scripts/soak.sh 1000 -- --seed 1
fi
if [ "$web" = 1 ]; then
  stage "browser libraries" bash scripts/setup-web.sh
  stage "browser build and tests" bash scripts/test-web.sh
fi
echo "All tests passed."
echo "tests: $total passed, 0 failed"
