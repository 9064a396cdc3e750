#!/usr/bin/env bash
# The window comes back where it was under a window manager that frames it
# (Debian's openbox, on a display of its own): moved once, then quit and
# started three times, it opens at the same place every time instead of
# creeping down by its title bar.
#   openbox_place_test.sh VARNEL_BINARY
# Exits 77 (skipped) without openbox, xdotool or xvfb-run.
set -euo pipefail

bin="$1"
for tool in openbox xdotool xvfb-run xprop; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
if [ -z "${VARNEL_OPENBOX_DISPLAY:-}" ]; then
  exec xvfb-run -a -s '-screen 0 1280x1024x24' env VARNEL_OPENBOX_DISPLAY=1 bash "$0" "$@"
fi

tmp="$(mktemp -d -t varnel-openbox.XXXXXX)"
wm=""
game=""
cleanup() {
  [ -n "$game" ] && kill -KILL "$game" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$tmp"/err.*; do [ -f "$f" ] && { echo "--- $f" >&2; tail -5 "$f" >&2; }; done
  exit 1
}

HOME="$tmp/home" openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start: $(cat "$tmp/openbox.log")"

# The window's place on the screen (its own corner, inside the frame).
place_of() { xdotool getwindowgeometry "$1" | awk '/Position/ {print $2}'; }
# Waits until the place stops changing (the window manager has framed it).
settled_place() {
  local last="" now
  for _ in $(seq 50); do
    sleep 0.2
    now="$(place_of "$1")"
    [ -n "$now" ] && [ "$now" = "$last" ] && { echo "$now"; return; }
    last="$now"
  done
  echo "$last"
}

places=()
for run in 1 2 3 4; do
  ASAN_OPTIONS=detect_leaks=0 "$bin" --data-dir "$tmp/data" --seed 1 2>"$tmp/err.$run" &
  game=$!
  id=""
  for _ in $(seq 300); do
    id="$(xdotool search --pid "$game" --name '^Varnel$' 2>/dev/null | tail -1 || true)"
    [ -n "$id" ] && grep -q '\[info\] Window ' "$tmp/err.$run" && break
    kill -0 "$game" 2>/dev/null || fail "the game ended at start $run"
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window at start $run"
  here="$(settled_place "$id")"
  if [ "$run" = 1 ]; then
    # Somewhere the first start did not choose, as a player drags it.
    xdotool windowmove "$id" 103 160
    here="$(settled_place "$id")"
  fi
  places+=("$here")
  kill -TERM "$game"
  wait "$game" || fail "start $run did not end cleanly"
  game=""
done
echo "places: ${places[*]}"
for run in 2 3 4; do
  [ "${places[$((run - 1))]}" = "${places[0]}" ] || fail "start $run opened at ${places[$((run - 1))]}, not at ${places[0]}"
done
echo "ok: the window came back to ${places[0]} three times"
