#!/usr/bin/env bash
# A user at Pagenfold14 under Xvfb, driven with xdotool: draws a rectangle, a
# line and a polygon, selects the rectangle and moves it, saves (naming the
# file), undoes the move and saves again, and checks with pagenfold_doc that
# the first save holds the moved rectangle and the last the three objects
# where they were drawn. Skips (exit 77) without
# xvfb-run or xdotool.
#
# usage: xdotool_check.sh <bin folder with Pagenfold14 and pagenfold_doc> [picture folder]
set -euo pipefail
bin="$(cd "${1:?usage: $0 <bin folder> [picture folder]}" && pwd)"
if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null; then
  echo "SKIPPED: xvfb-run or xdotool is not installed"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
shots="${2:-$work}"
mkdir -p "$shots" "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
unset CORVANE_UNATTENDED QT_QPA_PLATFORM
doc="$work/drawn.qw6"

cat > "$work/drive.sh" <<DRIVE
set -e
"$bin/Pagenfold14" > "$work/app.log" 2>&1 &
app=\$!
sleep 5
# A fresh start places the window at (96, 96), 600 x 400: the paint box's
# top-left pixel is at (275, 177), the tool buttons on the row y = 132.
px=275; py=177
drag() {
  xdotool mousemove \$((px + \$1)) \$((py + \$2)) mousedown 1; sleep 0.2
  xdotool mousemove \$((px + (\$1 + \$3) / 2)) \$((py + (\$2 + \$4) / 2)); sleep 0.1
  xdotool mousemove \$((px + \$3)) \$((py + \$4)); sleep 0.2
  xdotool mouseup 1; sleep 0.6
}
xdotool mousemove 417 132 click 1; sleep 0.3   # rectangle tool
drag 100 100 200 150
xdotool mousemove 323 132 click 1; sleep 0.3   # line tool
drag 100 250 300 250
xdotool mousemove 385 132 click 1; sleep 0.3   # polygon tool
drag 300 100 400 100
drag 400 100 350 200
xdotool mousemove \$((px + 350)) \$((py + 200)) click 1; sleep 0.6   # a click on the last vertex ends it
drag 100 125 148 149                            # select the rectangle by its edge and move it
import -window root "$shots/moved.png"
xdotool key ctrl+s; sleep 1.5                   # the first save asks for the name
xdotool type --delay 40 "$doc"; xdotool key Return; sleep 1.5
cp "$doc" "$work/moved.qw6"
# Without a window manager the closed file dialog hands no focus back: a
# click on the layer tree's free space gives it to the window again.
xdotool mousemove 170 400 click 1; sleep 0.3
xdotool key ctrl+z; sleep 0.6                   # undo the move
xdotool key ctrl+s; sleep 1.5                   # saved again under its name
import -window root "$shots/saved.png"
kill \$app 2>/dev/null || true
DRIVE
xvfb-run -a -s "-screen 0 1280x900x24" bash "$work/drive.sh"

expect() {
  if ! grep -qF -- "$1" <<<"$out"; then
    echo "FAILED: the saved document lacks: $1"
    exit 1
  fi
}
# Moved by (48, 24) pixels: (50, 25) page units.
out="$("$bin/pagenfold_doc" "$work/moved.qw6" 2>/dev/null)"
expect "bounds=(154,129,258,181)"
out="$("$bin/pagenfold_doc" "$doc" 2>/dev/null)"
echo "$out"
# 100 pixels at 96 per inch are 104 page units (1/100 inch).
expect "objects 3"
expect "type=4 (rectangle)"
expect "bounds=(104,104,208,156)"
expect "type=1 (line)"
expect "points=2 [104,260 313,260]"
expect "type=3 (polygon)"
expect "points=3 [313,104 417,104 365,208]"
echo "PASSED"
