#!/usr/bin/env bash
# scripts/fuzz.sh tells a fault from the load of a busy machine: what each
# kind of libFuzzer log and exit status is reported as.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/fuzz-verdict.sh
tmp="$(mktemp -d -t varnel-fuzz-verdict.XXXXXX)"
trap 'rm -rf "$tmp"' EXIT

failed=0
expect() {
  local want="$1" status="$2" text="$3" got
  printf '%s\n' "$text" >"$tmp/log"
  got="$(fuzz_verdict "$tmp/log" "$status")"
  if [ "$got" = "$want" ]; then
    echo "ok  $want"
  else
    echo "FAIL: expected $want, got $got for: $text"
    failed=1
  fi
}
expect ok 0 "Done 1000 runs in 10 second(s)"
expect timeout 70 "==1== ERROR: libFuzzer: timeout after 61 seconds"
expect out-of-memory 71 "==1== ERROR: libFuzzer: out-of-memory (used: 4100Mb; exceeds: 4096Mb)"
expect out-of-memory 71 "==1== ERROR: libFuzzer: out-of-memory (malloc(5000000000))"
expect leak 1 "==1==ERROR: LeakSanitizer: detected memory leaks"
expect crash 1 "==1==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x6020"
expect crash 1 "src/engine/xml.cpp:12:3: runtime error: signed integer overflow"
expect crash 1 "==1== ERROR: libFuzzer: deadly signal"
expect killed 137 "#4096 pulse cov: 120 ft: 300 corp: 20/2Kb"
expect crash 3 "exited for no reason it gave"

exit "$failed"
