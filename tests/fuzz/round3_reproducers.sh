#!/usr/bin/env bash
# Runs the programs as a user starts them on the third round's workbook and
# sheet-name reproducers (tests/fuzz/reproducers/workbook,
# tests/fuzz/reproducers/borehole_file and tests/fuzz/round3): each run ends
# by itself within FUZZ_REPLAY_SECONDS of processor time and
# FUZZ_REPLAY_RSS_MB of memory, with the expected exit status and message,
# and writes nothing outside the folder it was given.
#
#   round3_reproducers.sh CORVANE_IMPORT CORVANE7 SOURCE_DIR
set -u
import="$1"
corvane="$2"
src="$3"
limit="${FUZZ_REPLAY_SECONDS:-60}" # of processor time
rss_limit="${FUZZ_REPLAY_RSS_MB:-1024}"
repro="$src/tests/fuzz/reproducers"
data="$src/tests/fuzz/round3"
# $out, the programs' environment, failed and check.
source "$(dirname "${BASH_SOURCE[0]}")/replay_common.sh"
# A fresh folder holding copies of the given files.
folder() {
  rm -rf "$out/$1"
  mkdir -p "$out/$1"
  local f
  for f in "${@:2}"; do
    cp "$f" "$out/$1/"
    chmod u+w "$out/$1/$(basename "$f")"
  done
}

# A cell in the last column of every row: the far cells are dropped.
folder far "$repro/workbook/R3-xfd_1000_rows.xlsx" "$repro/workbook/R3-xfd_4000_rows.xlsx"
for n in 1000 4000; do
  (cd "$out/far" && check "xfd_${n}_rows" 0 "" "$import" R3-xfd_${n}_rows.xlsx --dat out$n.dat)
  grep -q "^CURVE:" "$out/far/out$n.dat" 2>/dev/null || { echo "FAILED: xfd_${n}_rows wrote no curve"; failed=1; }
done

# A 1 MB shared string used by 100 and 1,000 cells.
folder shared "$repro/workbook/R3-shared_1MB_x100.xlsx" "$repro/workbook/R3-shared_1MB_x1000.xlsx"
for n in 100 1000; do
  (cd "$out/shared" && check "shared_1MB_x$n" 1 "holds more than 32767 characters" \
     "$import" R3-shared_1MB_x$n.xlsx --dat out.dat)
done
[ -e "$out/shared/out.dat" ] && { echo "FAILED: the shared-string workbooks wrote out.dat"; failed=1; }

# One 250 MB part named by four sheets; one part named by 400 sheets.
folder bomb "$repro/workbook/R3-bomb_4.xlsx" "$repro/workbook/R3-bomb_1.xlsx" "$repro/workbook/R3-dup_sheets_400.xlsx"
(cd "$out/bomb" && check "bomb_4" 1 "name the same part" "$import" R3-bomb_4.xlsx --dat out.dat)
(cd "$out/bomb" && check "bomb_1" 1 "a workbook may hold" "$import" R3-bomb_1.xlsx --dat out.dat)
(cd "$out/bomb" && check "dup_sheets_400" 1 "name the same part" "$import" R3-dup_sheets_400.xlsx --dat out.dat)
[ -e "$out/bomb/out.dat" ] && { echo "FAILED: the zip bombs wrote out.dat"; failed=1; }

# Boreholes named with paths stay in the output folder.
folder paths "$repro/workbook/R3-bores.xlsx"
mkdir -p "$out/paths/OUTDIR"
(cd "$out/paths" && check "bores" 0 "" "$import" R3-bores.xlsx --dat OUTDIR/first.dat)
if [ "$(ls "$out/paths")" != "$(printf 'OUTDIR\nR3-bores.xlsx')" ] || [ -e /tmp/fz4/trav/absolute.dat ]; then
  echo "FAILED: bores.xlsx wrote outside OUTDIR:"; ls -la "$out/paths"; failed=1
fi
[ "$(ls "$out/paths/OUTDIR" | wc -l)" -eq 3 ] || { echo "FAILED: bores.xlsx wrote:"; ls -la "$out/paths/OUTDIR"; failed=1; }

# 32,000 Multi-Curve sections as a workbook (made here from the 8,000).
folder growth "$data/multicurve_x8000.dat" "$data/Idata_Column_Titles.txt" "$data/Pdata_Column_Titles.txt" \
  "$repro/borehole_file/R3-elogs_x16000.bh"
{
  head -n 2 "$out/growth/multicurve_x8000.dat"
  for i in 1 2 3 4; do tail -n +3 "$out/growth/multicurve_x8000.dat"; done
} >"$out/growth/multicurve_x32000.dat"
(cd "$out/growth" && check "multicurve_x32000 --xlsx" 0 "" "$import" multicurve_x32000.dat --xlsx out.xlsx)
[ -s "$out/growth/out.xlsx" ] || { echo "FAILED: no workbook of 32,000 sections"; failed=1; }
# 8,000 sections through the data editor of the program, tab bar and all:
# the editor's tab row appends a tab in constant time and lays its tabs out
# once, so the run keeps the common limit.
printf 'DATAFILE=%s\r\nSAVEFILE=out.qnt\r\n' "$out/growth/multicurve_x8000.dat" >"$out/growth/job-x8000.txt"
(cd "$out/growth" && check "Corvane7 BATCH=job-x8000.txt" 0 "" "$corvane" BATCH=job-x8000.txt)
[ -s "$out/growth/out.qnt" ] || { echo "FAILED: job-x8000 wrote no compiled log"; failed=1; }
# 16,000 ELOGS pages of a borehole file, its title files beside it.
(cd "$out/growth" && check "elogs_x16000.bh" 0 "" "$import" R3-elogs_x16000.bh --dat elogs.dat)
grep -q '^"GR" "RES"' "$out/growth/elogs.dat" 2>/dev/null || { echo "FAILED: elogs.dat has no ELOGS page"; failed=1; }
finish
