#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for SECONDS (default 180)
# each: first over its kept crashes (fuzz/regressions), then fuzzing from its
# seeds (fuzz/corpus) with its dictionary. New inputs go to build/fuzz/corpus,
# never into the tree; a crash, leak or timeout is written to
# build/fuzz/artifacts and fails the run. Prints the executions per target.
#   bash scripts/fuzz.sh [SECONDS]     FUZZ_PARALLEL=N runs N targets at once (default 4)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-180}"
parallel="${FUZZ_PARALLEL:-4}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: bash scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

bash scripts/setup.sh fuzz varnel_fuzzers

bin=build/fuzz/fuzz
work=build/fuzz/corpus
artifacts=build/fuzz/artifacts
logs=build/fuzz/logs
mkdir -p "$work" "$artifacts" "$logs"
# The store target writes a file per run: memory is much faster than a disk's syncs.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
targets=(xml_document boom_state time_fill pref_values leaderboard catalogue hex_layout pref_file resume record server_request
  message_catalogue)

dictionary() {
  case "$1" in
    xml_document | catalogue | hex_layout) echo fuzz/dict/xml.dict ;;
    *) [ -f "fuzz/dict/$1.dict" ] && echo "fuzz/dict/$1.dict" ;;
  esac
}

run_target() {
  local name="$1" log="$logs/$1.log"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384
              -print_final_stats=1 -artifact_prefix="$artifacts/$name-")
  local dict
  dict="$(dictionary "$name" || true)"
  [ -n "$dict" ] && args+=(-dict="$dict")
  mkdir -p "$work/$name"
  : >"$log"
  if [ -d "fuzz/regressions/$name" ]; then
    # Each kept crash once, whole: the fuzzing below would cut them at -max_len.
    if ! "$bin/fuzz_$name" -timeout=10 -rss_limit_mb=2048 fuzz/regressions/$name/* >>"$log" 2>&1; then
      echo "fail" >"$log.status"
      return
    fi
  fi
  if "$bin/fuzz_$name" "${args[@]}" "$work/$name" "fuzz/corpus/$name" >>"$log" 2>&1; then
    echo "ok" >"$log.status"
  else
    echo "fail" >"$log.status"
  fi
}

echo "== fuzzing ${#targets[@]} targets for ${seconds} s each, $parallel at a time"
running=0
for name in "${targets[@]}"; do
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
printf '%-14s %14s %8s  %s\n' target executions corpus result
for name in "${targets[@]}"; do
  log="$logs/$name.log"
  status="$(cat "$log.status" 2>/dev/null || echo fail)"
  execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)"
  size="$(find "$work/$name" -type f | wc -l)"
  printf '%-14s %14s %8s  %s\n' "$name" "${execs:-?}" "$size" "$status"
  if [ "$status" != ok ]; then
    failed=1
    echo "---- $name: $log" >&2
    grep -E 'ERROR|SUMMARY|broken invariant|Test unit written' "$log" | head -20 >&2 || true
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "Fuzzing found a fault (inputs in $artifacts)." >&2
  exit 1
fi
echo "Fuzzing ran clean."
