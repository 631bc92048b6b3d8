#!/usr/bin/env bash
# Runs pagenfold_doc as a user starts it on the printing reproducers
# (tests/fuzz/reproducers/page_print): dense pattern fills, self-crossing
# polygons and a pen of the largest width, printed to PDF, exported as
# metafiles and drawn as a 600 dpi picture. Each run ends by itself within
# 60 s of processor time and 1 GB resident, with a result or a message and no
# sanitizer report.
#
#   page_reproducers.sh PAGENFOLD_DOC SOURCE_DIR
set -u
doc="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
src="$2"
cpu_limit="${FUZZ_REPLAY_SECONDS:-60}"
rss_limit_kb=$((1024 * 1024))
repro="$src/tests/fuzz/reproducers/page_print"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_DATA_HOME="$out/home/.local/share"
export QT_QPA_PLATFORM=offscreen CORVANE_UNATTENDED=1 CORVANE_NO_PRINTER=1 CORVANE_SCREEN=1920x1080@96
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
cd "$out"
failed=0

# description, text wanted in the output ('' for none), largest output file
# in bytes (0: not checked), output file, arguments...
check() {
  local what="$1" text="$2" most="$3" file="$4"; shift 4
  rm -f "$file"
  /usr/bin/time -o "$out/time" -f '%U %S %M' timeout $((cpu_limit * 6)) "$doc" "$@" >"$out/log" 2>&1
  local rc=$?
  # The last line holds the figures (a line about the exit status may come
  # before it).
  read -r user sys rss < <(tail -1 "$out/time") || { user=0; sys=0; rss=0; }
  local cpu
  cpu="$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", u + s }')"
  local bad=""
  [ "$rc" -eq 0 ] || bad="$bad exit status $rc;"
  awk -v c="$cpu" -v l="$cpu_limit" 'BEGIN { exit !(c > l) }' && bad="$bad $cpu s of processor time;"
  [ "${rss:-0}" -le "$rss_limit_kb" ] || bad="$bad $((rss / 1024)) MB resident;"
  grep -qE 'runtime error|AddressSanitizer|LeakSanitizer' "$out/log" && bad="$bad sanitizer report;"
  [ -s "$file" ] || bad="$bad no $file written;"
  if [ "$most" -gt 0 ] && [ -s "$file" ] && [ "$(stat -c %s "$file")" -gt "$most" ]; then
    bad="$bad $file has $(stat -c %s "$file") bytes;"
  fi
  if [ -n "$text" ] && ! grep -qF -- "$text" "$out/log"; then
    bad="$bad no message \"$text\";"
  fi
  if [ -n "$bad" ]; then
    echo "FAILED ($what):$bad"
    tail -5 "$out/log"
    failed=1
  else
    echo "ok ($what: ${cpu} s, $((rss / 1024)) MB)"
  fi
}

hatch="drawn as a hatch"
check "pattern 5 at density 0.01, printed" "$hatch" 0 out.pdf "$repro/page_pat5_d0.01.qw6" --print-pdf out.pdf
check "pattern 5 at density 0.01, EMF" "" 12000000 out.emf "$repro/page_pat5_d0.01.qw6" --export out.emf
# A 600 dpi picture of the sheet has 35 million pixels: making it white and
# encoding it as PNG take most of the 3 s these runs need in the sanitizer
# build.
check "pattern 5 at density 0.01, 600 dpi" "" 0 out.png "$repro/page_pat5_d0.01.qw6" --png out.png --dpi 600
check "pattern 5 at density 0.1, printed" "$hatch" 0 out.pdf "$repro/page_pat5_d0.1.qw6" --print-pdf out.pdf
check "pen and pattern, printed" "" 0 out.pdf "$repro/pen_and_pattern.qw6" --print-pdf out.pdf
check "pen and pattern, EMF" "" 12000000 out.emf "$repro/pen_and_pattern.qw6" --export out.emf
check "2000 random vertices, printed" "" 0 out.pdf "$repro/poly_random_2000.qw6" --print-pdf out.pdf
check "2000 random vertices, 600 dpi" "" 0 out.png "$repro/poly_random_2000.qw6" --png out.png --dpi 600
check "2000 random vertices, EMF" "" 0 out.emf "$repro/poly_random_2000.qw6" --export out.emf
check "5000-point star, printed" "" 0 out.pdf "$repro/poly_star_5000.qw6" --print-pdf out.pdf
check "pen of the largest width, EMF" "" 0 out.emf "$repro/polyline_pen_max.qw6" --export out.emf
check "pen of the largest width, WMF" "" 0 out.wmf "$repro/polyline_pen_max.qw6" --export out.wmf
exit "$failed"
