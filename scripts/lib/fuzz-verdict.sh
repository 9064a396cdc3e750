# Sourced by scripts/fuzz.sh: what a libFuzzer run's log and exit status say.
#   fuzz_verdict LOG STATUS   prints one of: ok, crash, leak, timeout,
#                             out-of-memory, killed
# A timeout or a lack of memory may come of a loaded machine rather than of
# the input: fuzz.sh runs those inputs again alone before it calls them faults.
fuzz_verdict() {
  local log="$1" status="$2"
  if grep -q 'ERROR: libFuzzer: timeout' "$log"; then
    echo timeout
  elif grep -qE 'ERROR: libFuzzer: out-of-memory|ERROR: libFuzzer: malloc limit' "$log"; then
    echo out-of-memory
  elif grep -q 'ERROR: LeakSanitizer' "$log"; then
    echo leak
  elif grep -qE 'ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error:|broken invariant' "$log"; then
    echo crash
  elif [ "$status" = 0 ]; then
    echo ok
  elif [ "$status" = 137 ] || [ "$status" = 143 ]; then
    # Ended from outside with no report of its own: the system's
    # out-of-memory killer, most often.
    echo killed
  else
    echo crash
  fi
}

# The input a failed run left in the artifacts folder (newest first), if any.
fuzz_artifact() {
  local prefix="$1"
  ls -t "$prefix"* 2>/dev/null | head -1 || true
}
