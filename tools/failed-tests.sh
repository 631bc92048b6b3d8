#!/usr/bin/env bash
# Prints, for each test of the last ctest run that failed, what it said at
# each failure (the assertion and the lines after it), so that the end of a
# long run's output names the cause and not only the test.
#   tools/failed-tests.sh BUILD_DIR
set -uo pipefail
log="${1:?usage: failed-tests.sh BUILD_DIR}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Testing: / { name = $3; n = 0; keep = 0; buf = ""; next }
  /^<end of output>$/ { out = 0; next }
  /^Output:$/ { out = 1; failed = 0; lines = 0; next }
  out {
    if ($0 ~ /This plugin does not support|XDG_RUNTIME_DIR not set/ || $0 ~ /^-+$/) next
    if ($0 ~ /: Failure$|ERROR: AddressSanitizer|runtime error:|Segmentation|Aborted|timed out/) keep = 25
    if (keep > 0 && n < 80) { buf = buf "  " substr($0, 1, 400) "\n"; keep--; n++ }
    last[lines++ % 15] = substr($0, 1, 400)
    next
  }
  /^Test Failed/ || /^Test Timeout/ || /^Test Not Run/ { failed = 1; next }
  / end time: / {
    if (failed && buf == "") {
      # (A test that ran out of time or ended without an assertion: the
      # last lines it wrote.)
      for (i = (lines > 15 ? lines - 15 : 0); i < lines; i++) buf = buf "  " last[i % 15] "\n"
    }
    if (failed) printf "== %s\n%s", name, buf
    failed = 0; buf = ""
  }
' "$log"
