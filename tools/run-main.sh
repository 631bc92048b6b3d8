#!/usr/bin/env bash
# Runs Corvane7 on the bundled sample from a build folder. The sample data
# file is compiled with the sample design into out/, with its pages as PNG
# pictures. With a display Corvane7 then opens the compiled log in a viewer
# window. Without one it starts Corvane7 offscreen on the compiled log with a
# home folder of its own under out/, closes it with SIGTERM (as closing the
# window would) and lists what was written.
set -euo pipefail
build="$1"; shift || true
exe="$build/bin/Corvane7"
out="${CORVANE_OUT:-$PWD/out}"
mkdir -p "$out"
sample="$build/bin/Samples/Borehole 1.dat"
log="$out/Borehole 1.qnt"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$build/bin/corvane_logrender" "$sample" "$out" "" 96 "${CORVANE_SCALE:-10}"
  exec "$exe" "$log" "$@"
fi

home="$out/home"
mkdir -p "$home"
echo "No display: running headless with HOME=$home"
export HOME="$home" QT_QPA_PLATFORM=offscreen CORVANE_UNATTENDED=1
export CORVANE_SCREEN="${CORVANE_SCREEN:-1920x1080@96}"
unset XDG_CONFIG_HOME XDG_DATA_HOME
"$build/bin/corvane_logrender" "$sample" "$out" "" 96 "${CORVANE_SCALE:-10}"

system="$home/Documents/Corvane 7/System"
rm -f "$system/Corvane7.LOG"
"$exe" "$log" "$@" &
pid=$!
for _ in $(seq 1 200); do
  if grep -q "Setting Window Style" "$system/Corvane7.LOG" 2>/dev/null; then break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
sleep "${CORVANE_RUN_SECONDS:-2}"
kill -TERM "$pid" 2>/dev/null || true
rc=0
wait "$pid" || rc=$?
echo "Corvane7 ended with status $rc"
echo "Compiled log:   $log"
ls -1 "$out"/*.png 2>/dev/null | sed 's/^/Page picture:   /'
echo "Settings file:  $system/Corvane 7.ini"
echo "Execution log:  $system/Corvane7.LOG"
if [ -f "$system/Corvane7.LOG" ]; then
  echo "---- execution log ----"
  tr -d '\r' < "$system/Corvane7.LOG"
fi
exit "$rc"
