#!/usr/bin/env bash
# Eight batch runs at once over 100 generated boreholes, as a script user
# would start them (xargs -P 8): every run must end with status 0, the 100
# compiled logs and pictures must equal those of one-at-a-time runs, and the
# settings file must stay whole.
#
#   tests/shell/concurrent_batch.sh [build folder] [borehole count] [parallel runs]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$here/build/test}"
count="${2:-100}"
parallel="${3:-8}"
exe="$build/bin/Corvane7"
sample="$build/bin/Samples/Borehole 1.dat"
[ -x "$exe" ] || { echo "no program at $exe" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" QT_QPA_PLATFORM=offscreen CORVANE_SCREEN=1920x1080@96 CORVANE_NO_PRINTER=1
unset XDG_CONFIG_HOME XDG_DATA_HOME DISPLAY WAYLAND_DISPLAY CORVANE_UNATTENDED || true
mkdir -p "$HOME" "$work/data" "$work/serial" "$work/parallel"

# The boreholes: the sample with its own name, location and shifted values.
for i in $(seq 1 "$count"); do
  name=$(printf 'BH-%03d' "$i")
  awk -v n="$name" -v i="$i" 'BEGIN { FS = OFS = "\t" }
    /^SETUP:/ { $4 = $4 + i * 10; $5 = $5 + i * 7 }
    /^BH-1 Kestrel Flats/ { $0 = n " Kestrel Flats\r" }
    { print }' "$sample" > "$work/data/$name.dat"
done

# One batch file per borehole and output folder; every run changes the
# compile settings of its own job.
jobs_for() { # folder
  local out="$1"
  for f in "$work"/data/*.dat; do
    local b; b="$(basename "$f" .dat)"
    local n=${b#BH-}; n=$((10#$n))
    cat > "$out/$b.txt" <<EOF
DATAFILE=$f
SAVEFILE=$b.qnt
PNG=$b.png
SCALE=$((40 + n % 5 * 10))
CONTINUOUS=$([ $((n % 2)) = 0 ] && echo T || echo F)
DPI=72
DEBUG=$b.report.txt
EOF
    echo "$out/$b.txt"
  done
}

run_one() { "$exe" "BATCH=$1" 2>"${1%.txt}.err"; }
export -f run_one
export exe

ini="$HOME/Documents/Corvane 7/System/Corvane 7.ini"

# One at a time.
start=$(date +%s)
jobs_for "$work/serial" > "$work/serial.list"
while read -r job; do run_one "$job"; done < "$work/serial.list"
serial=$(( $(date +%s) - start ))
before="$(md5sum < "$ini")"

# Eight at once.
start=$(date +%s)
jobs_for "$work/parallel" > "$work/parallel.list"
status=0
xargs -P "$parallel" -I{} bash -c 'run_one "$1" || { echo "FAILED: $1 ($?)" >&2; exit 255; }' _ {} \
  < "$work/parallel.list" || status=$?
concurrent=$(( $(date +%s) - start ))

fail=0
[ "$status" = 0 ] || { echo "some concurrent runs failed (xargs status $status)"; fail=1; }
n_serial=$(ls "$work"/serial/*.qnt | wc -l)
n_parallel=$(ls "$work"/parallel/*.qnt | wc -l)
[ "$n_serial" = "$count" ] || { echo "serial runs wrote $n_serial logs"; fail=1; }
[ "$n_parallel" = "$count" ] || { echo "concurrent runs wrote $n_parallel logs"; fail=1; }
for f in "$work"/serial/*.qnt "$work"/serial/*.png; do
  b="$(basename "$f")"
  if ! cmp -s "$f" "$work/parallel/$b"; then echo "differs: $b"; fail=1; fi
done
# The settings file: unchanged by the batch runs and still a settings file.
after="$(md5sum < "$ini")"
[ "$before" = "$after" ] || { echo "the settings file changed"; fail=1; }
grep -q '^\[COMPILE\]' "$ini" || { echo "the settings file lost its COMPILE section"; fail=1; }
ls "$HOME/Documents/Corvane 7/System/"~Qn*.TMP >/dev/null 2>&1 && { echo "temporary logs were left behind"; fail=1; }

echo "boreholes: $count, one at a time: ${serial}s, $parallel at once: ${concurrent}s"
[ "$fail" = 0 ] && echo "PASS" || { echo "FAIL"; exit 1; }
