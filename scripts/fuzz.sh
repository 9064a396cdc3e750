#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for SECONDS (default 180)
# each: first over its kept crashes (fuzz/regressions), then fuzzing from its
# seeds (fuzz/corpus) with its dictionary. New inputs go to build/fuzz/corpus,
# never into the tree; a crash, leak or timeout is written to
# build/fuzz/artifacts and fails the run. Prints the executions per target.
#   bash scripts/fuzz.sh [SECONDS]     FUZZ_PARALLEL=N runs N targets at once (default 4)
# The limits hold on a loaded machine: an input may take FUZZ_TIMEOUT
# seconds (default 60) and a target FUZZ_RSS_MB of memory (default 4096, less
# when the machine has less to share out). An input that times out or runs
# out of memory, and a target the system killed, is run again alone once the
# others are done: a fault only if it fails again; reported as such either way.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/fuzz-verdict.sh

seconds="${1:-180}"
parallel="${FUZZ_PARALLEL:-4}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: bash scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

timeout="${FUZZ_TIMEOUT:-60}"
# A share of the memory there is now, at most 4 GB a target.
available_mb="$(awk '/MemAvailable/ {print int($2 / 1024)}' /proc/meminfo 2>/dev/null || echo 8192)"
share_mb=$((available_mb * 3 / 4 / parallel))
rss_mb="${FUZZ_RSS_MB:-$((share_mb < 4096 ? (share_mb < 1024 ? 1024 : share_mb) : 4096))}"
limits=(-timeout="$timeout" -rss_limit_mb="$rss_mb" -malloc_limit_mb="$rss_mb")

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
  local args=(-max_total_time="$seconds" "${limits[@]}" -max_len=16384
              -print_final_stats=1 -artifact_prefix="$artifacts/$name-")
  local dict
  dict="$(dictionary "$name" || true)"
  [ -n "$dict" ] && args+=(-dict="$dict")
  mkdir -p "$work/$name"
  : >"$log"
  if [ -d "fuzz/regressions/$name" ]; then
    # Each kept crash once, whole: the fuzzing below would cut them at -max_len.
    local status=0
    "$bin/fuzz_$name" "${limits[@]}" fuzz/regressions/$name/* >>"$log" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
      fuzz_verdict "$log" "$status" >"$log.status"
      return
    fi
  fi
  local status=0
  "$bin/fuzz_$name" "${args[@]}" "$work/$name" "fuzz/corpus/$name" >>"$log" 2>&1 || status=$?
  fuzz_verdict "$log" "$status" >"$log.status"
}

# An input that timed out or ran out of memory beside the others, run alone.
# "alone: ok" when it passes within the limits then (the machine was loaded).
run_alone() {
  local name="$1" log="$logs/$1.alone.log" input
  input="$(fuzz_artifact "$artifacts/$name-")"
  local status=0
  if [ -n "$input" ]; then
    "$bin/fuzz_$name" "${limits[@]}" "$input" >"$log" 2>&1 || status=$?
  else
    # Killed with no input kept: its whole corpus once, alone.
    "$bin/fuzz_$name" "${limits[@]}" -runs=0 "$work/$name" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  fi
  echo "again: $(fuzz_verdict "$log" "$status")" >"$logs/$name.log.alone"
}

echo "== fuzzing ${#targets[@]} targets for ${seconds} s each, $parallel at a time" \
  "(at most ${timeout} s an input, ${rss_mb} MB a target)"
rm -f "$logs"/*.status "$logs"/*.alone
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

# What the load may have caused is tried again, one at a time.
for name in "${targets[@]}"; do
  case "$(cat "$logs/$name.log.status" 2>/dev/null)" in
    timeout | out-of-memory | killed) run_alone "$name" ;;
  esac
done

failed=0
printf '%-14s %14s %8s  %s\n' target executions corpus result
for name in "${targets[@]}"; do
  log="$logs/$name.log"
  status="$(cat "$log.status" 2>/dev/null || echo crash)"
  again="$(cat "$log.alone" 2>/dev/null || true)"
  execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)"
  size="$(find "$work/$name" -type f | wc -l)"
  result="$status"
  case "$status" in
    timeout) result="timeout (an input took over ${timeout} s)" ;;
    out-of-memory) result="out of memory (over ${rss_mb} MB)" ;;
    killed) result="killed from outside (the system out of memory?)" ;;
  esac
  [ -n "$again" ] && result="$result; $again"
  printf '%-14s %14s %8s  %s\n' "$name" "${execs:-?}" "$size" "$result"
  # Passing alone what failed under load is the load's doing, not a fault.
  if [ "$status" != ok ] && [ "$again" != "again: ok" ]; then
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
