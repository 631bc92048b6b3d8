#!/usr/bin/env bash
# Runs the programs as a user starts them on the second round's fault
# reproducers (tests/fuzz/reproducers): each run ends by itself within the
# time limit with the expected exit status and message, and writes nothing
# the refused input asked for.
#
#   program_reproducers.sh CORVANE7 CORVANE_DESIGN CORVANE_LAS SOURCE_DIR
set -u
corvane="$1"
design="$2"
las="$3"
src="$4"
limit="${FUZZ_REPLAY_SECONDS:-60}" # on the clock
repro="$src/tests/fuzz/reproducers"
# $out, the programs' environment, failed and check.
source "$(dirname "${BASH_SOURCE[0]}")/replay_common.sh"
job() { # folder, file name in the folder, reproducer to copy
  mkdir -p "$out/$1"
  cp "$3" "$out/$1/$2"
  chmod u+w "$out/$1/$2"
}

# N1: a number that is not finite in an older binary design.
for f in "$repro"/ldf_design/N1-*.ldf; do
  cp "$f" "$out/"
  (cd "$out" && check "$(basename "$f")" 1 "in record 1" "$design" "$(basename "$f")") || failed=1
done
cd "$out"

# N2: a data file of 1,000 Multi-Curve sections through the data editor.
job N2 job.txt "$repro/batch_file/N2-job.txt"
job N2 multicurve_x1000.dat "$repro/data_editor/N2-multicurve_x1000.dat"
(cd N2 && check "N2 1000 sections" 0 "" "$corvane" BATCH=job.txt) || failed=1
[ -s N2/multicurve_x1000.qnt ] || { echo "FAILED: N2 wrote no compiled log"; failed=1; }

# N3: SETUP depths beyond the bound, saved and printed.
job N3 job-save.txt "$repro/batch_file/N3-job-save.txt"
job N3 job-print.txt "$repro/batch_file/N3-job-print.txt"
job N3 long_log.dat "$repro/data_editor/N3-long_log.dat"
(cd N3 && check "N3 SAVEFILE" 1 "lie beyond 1000000 depth units" "$corvane" BATCH=job-save.txt) || failed=1
(cd N3 && check "N3 PRINT" 1 "lie beyond 1000000 depth units" "$corvane" BATCH=job-print.txt) || failed=1
if [ -n "$(ls N3 | grep -v -e '^job-' -e '^long_log.dat$')" ]; then
  echo "FAILED: N3 wrote files:"; ls -la N3; failed=1
fi

# N4: a comment line of 300 KB without a break, kept whole.
job N4 job.txt "$repro/batch_file/N4-job.txt"
job N4 long_comment.dat "$repro/data_editor/N4-long_comment.dat"
(cd N4 && check "N4 long comment" 0 "" "$corvane" BATCH=job.txt) || failed=1

# N5: 20,000 curves of one mnemonic. Its one record holds two values: the
# rest are read as null and named, and the tool ends with 1 after writing.
job N5 dup.las "$repro/las_file/N5-dup_curves_20000.las"
(cd N5 && check "N5 duplicate curves" 1 "fewer values than the 20001 curves" "$las" dup.las --dat out.dat) || failed=1
grep -q "SFLA_20000" N5/out.dat 2>/dev/null || { echo "FAILED: N5 names no SFLA_20000"; failed=1; }
finish
