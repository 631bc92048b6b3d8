#!/usr/bin/env bash
# Runs every fuzz harness of a libFuzzer build for a number of seconds, all
# at once under nice, and prints per harness the executions, the coverage
# (libFuzzer's cov: edges and ft: features) and any fault with the input
# that reproduces it.
#
#   tools/run-fuzz.sh BUILD-DIR [SECONDS]
#
# The corpora grow in BUILD-DIR/corpus/<harness> (seeded from
# tests/fuzz/corpus/<harness>, which is never written); faults land in
# BUILD-DIR/artifacts/<harness>/. An input running over 10 s or a process
# above 2 GB counts as a fault. FUZZ_JOBS limits how many run at once;
# FUZZ_HARNESSES (names without "fuzz_", separated by blanks) runs only those.
set -uo pipefail
build="$(cd "$1" && pwd)" # absolute: the harnesses change their current folder
seconds="${2:-60}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
harnesses=()
for h in "$build"/fuzz/fuzz_*; do
  [ -x "$h" ] || continue
  name="$(basename "$h")"
  if [ -n "${FUZZ_HARNESSES:-}" ] && [[ " $FUZZ_HARNESSES " != *" ${name#fuzz_} "* ]]; then
    continue
  fi
  harnesses+=("$name")
done
if [ "${#harnesses[@]}" -eq 0 ]; then
  echo "no harnesses in $build/fuzz" >&2
  exit 2
fi
jobs="${FUZZ_JOBS:-${#harnesses[@]}}"
mkdir -p "$build/logs"
# The sanitizer's quarantine of freed blocks is kept small, so that the 2 GB
# limit on a process's memory measures what the readers hold, not the freed
# page bitmaps the sanitizer keeps back.
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=0:max_allocation_size_mb=2048:quarantine_size_mb=64"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen CORVANE_UNATTENDED=1

run_one() {
  local exe="$1" name="${1#fuzz_}"
  local corpus="$build/corpus/$name" artifacts="$build/artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  nice -n 10 "$build/fuzz/$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts" \
    "$corpus" "$here/tests/fuzz/corpus/$name" >"$build/logs/$name.log" 2>&1
  echo $? >"$build/logs/$name.rc"
}

echo "Fuzzing ${#harnesses[@]} harnesses for $seconds s each, $jobs at a time..."
running=0
for exe in "${harnesses[@]}"; do
  run_one "$exe" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-18s %12s %8s %8s  %s\n' harness executions cov ft result
for exe in "${harnesses[@]}"; do
  name="${exe#fuzz_}"
  log="$build/logs/$name.log"
  execs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | awk '{print $2}')"
  last="$(grep -E '^#[0-9]+' "$log" | grep -o 'cov: [0-9]* ft: [0-9]*' | tail -1)"
  cov="$(echo "$last" | awk '{print $2}')"
  ft="$(echo "$last" | awk '{print $4}')"
  rc="$(cat "$build/logs/$name.rc" 2>/dev/null || echo '?')"
  artifact="$(grep -o 'Test unit written to [^ ]*' "$log" | tail -1 | sed 's/Test unit written to //')"
  result="ok"
  if [ "$rc" != "0" ] || [ -n "$artifact" ]; then
    kind="$(grep -m1 -oE 'ERROR: libFuzzer: [a-z-]+|ERROR: AddressSanitizer: [a-z-]+|runtime error: [^:]*|deadly signal' "$log" | head -1)"
    result="FAULT (${kind:-exit $rc}) reproducer: ${artifact:-none} (log $log)"
    status=1
  fi
  printf '%-18s %12s %8s %8s  %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$result"
done
exit "$status"
