#!/usr/bin/env bash
# The front door: ./build.sh run | test | bench | fuzz
#   run   installs what is missing, builds, and runs Corvane7 on the bundled
#         samples (a batch compile writing the compiled log and its pictures
#         when there is no display)
#   test  installs what is missing, builds with AddressSanitizer and
#         UndefinedBehaviorSanitizer, builds the fuzz harnesses with clang
#         (build/fuzz, so the fuzz build cannot break unnoticed), and runs
#         every test (among them each harness over its seed corpus once)
#   bench installs, builds optimised, and runs the benchmarks
#   fuzz [SECONDS] installs clang, builds the reader harnesses with libFuzzer
#         and the sanitizers (build/fuzz) and runs each for SECONDS (60)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"
cmd="${1:-run}"
shift || true

bash tools/setup.sh "$cmd"

# The compiler cache lives outside the clone so fresh clones build quickly.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/corvane-ccache}"
export CCACHE_BASEDIR="$here"
export CCACHE_NOHASHDIR=true
# No sloppiness about files' times: a source or header changed while it was
# being compiled must not be cached under its new contents.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
mkdir -p "$CCACHE_DIR"
ccache --max-size=20G >/dev/null 2>&1 || true
jobs="${JOBS:-$(nproc)}"

configure() { # dir, extra args...
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "$@"
  fi
  # Qt's moc step can miss headers that arrive after a folder was first
  # configured; dropping its timestamps makes it look at every header again.
  find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
}

# The libFuzzer build of the reader harnesses (clang, the sanitizers).
configure_fuzz() {
  configure build/fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" \
    -DCORVANE_FUZZ=ON -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF
}

case "$cmd" in
  run)
    configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_TESTS=OFF -DCORVANE_BENCH=OFF
    cmake --build build/release -j "$jobs"
    exec bash tools/run-main.sh build/release "$@"
    ;;
  test)
    configure build/test -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON -DCORVANE_BENCH=OFF -DCORVANE_SHARED_LIBS=ON
    cmake --build build/test -j "$jobs"
    configure_fuzz
    cmake --build build/fuzz -j "$jobs"
    cd build/test
    status=0
    CORVANE_FUZZ_BUILD_REQUIRED=1 ctest --output-on-failure -j "$jobs" "$@" || status=$?
    if [ "$status" -ne 0 ]; then
      # The causes again, last, where the end of a long run's output shows them.
      echo "What the failed tests said:"
      bash "$here/tools/failed-tests.sh" .
    fi
    exit "$status"
    ;;
  bench)
    configure build/bench -DCMAKE_BUILD_TYPE=Release -DCORVANE_TESTS=OFF -DCORVANE_BENCH=ON
    cmake --build build/bench -j "$jobs"
    # Each benchmark runs to its end within a bound of its own (seconds,
    # BENCH_LIMIT); one that fails or passes it is named and the others
    # still run.
    # A benchmark that reports an error ("ERROR OCCURRED") counts as failed
    # too, though it ends with status 0.
    limit="${BENCH_LIMIT:-1800}"
    failed=()
    out="$(mktemp)"
    trap 'rm -f "$out" "$out.status"' EXIT
    for b in build/bench/bench/*; do
      if [ -f "$b" ] && [ -x "$b" ]; then
        { status=0; timeout --kill-after=30 "$limit" "$b" "$@" 2>&1 || status=$?; echo "$status" >"$out.status"; } |
          tee "$out"
        status="$(cat "$out.status")"
        if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
          echo "$(basename "$b"): stopped after its bound of $limit s" >&2
          failed+=("$(basename "$b")")
        elif [ "$status" -ne 0 ] || grep -q "ERROR OCCURRED" "$out"; then
          echo "$(basename "$b"): failed (exit status $status)" >&2
          failed+=("$(basename "$b")")
        fi
      fi
    done
    if [ "${#failed[@]}" -gt 0 ]; then
      echo "Benchmarks that failed or passed their bound: ${failed[*]}" >&2
      exit 1
    fi
    ;;
  fuzz)
    configure_fuzz
    cmake --build build/fuzz -j "$jobs"
    exec bash tools/run-fuzz.sh build/fuzz "${1:-60}"
    ;;
  *)
    echo "usage: ./build.sh run|test|bench|fuzz [seconds]" >&2
    exit 2
    ;;
esac
