#!/usr/bin/env bash
# Runs every libFuzzer harness of the fuzz build (./build.sh test builds it
# in build/fuzz) once over each file of its seed corpus, with the limits of
# tools/run-fuzz.sh (a longer time limit): the harnesses link and start, and no
# seed faults.
#
#   libfuzzer_corpora.sh FUZZ-BUILD-DIR SOURCE-DIR
set -u
build="$(cd "$1" 2>/dev/null && pwd)" || build="$1"
src="$(cd "$2" && pwd)"
shopt -s nullglob
harnesses=("$build"/fuzz/fuzz_*)
if [ "${#harnesses[@]}" -eq 0 ]; then
  # ./build.sh test builds them and asks for them; a build of its own
  # (another compiler, another type) has no fuzz tree to check.
  if [ -n "${CORVANE_FUZZ_BUILD_REQUIRED:-}" ]; then
    echo "FAILED: no fuzz harnesses in $build/fuzz (./build.sh test builds them with clang)"
    exit 1
  fi
  echo "SKIPPED: no fuzz harnesses in $build/fuzz (./build.sh test builds them with clang)"
  exit 77
fi
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=0:max_allocation_size_mb=2048:quarantine_size_mb=64"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
for exe in "${harnesses[@]}"; do
  [ -x "$exe" ] || continue
  name="$(basename "$exe")"
  name="${name#fuzz_}"
  corpus="$src/tests/fuzz/corpus/$name"
  files=("$corpus"/*)
  if [ ! -d "$corpus" ] || [ "${#files[@]}" -eq 0 ]; then
    echo "FAILED: $name has no seed corpus in $corpus"
    failed=1
    continue
  fi
  # Files given by name are run once each; nothing is written to the corpus.
  # (The time limit catches a seed that hangs; it is no speed check, and a
  # loaded machine slows a sanitizer build several times.)
  if (cd "$work" && "$exe" -timeout=120 -rss_limit_mb=2048 -malloc_limit_mb=2048 -artifact_prefix="$work/" \
        "${files[@]}") >"$work/$name.log" 2>&1; then
    echo "ok: $name (${#files[@]} inputs)"
  else
    echo "FAILED: $name (status $?)"
    # What it said last: the input it ran and why it stopped.
    grep -v -E '^INFO:|XDG_RUNTIME_DIR' "$work/$name.log" | tail -12
    failed=1
  fi
done
exit "$failed"
