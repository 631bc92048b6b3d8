#!/usr/bin/env bash
# Runs Corvane7 from a build folder. With a display it opens the program.
# Without one it starts the program offscreen with a home folder of its own
# under the output folder, lets it start up, closes it with SIGTERM (as closing
# the main window would) and shows the settings file and execution log it
# wrote.
set -euo pipefail
build="$1"; shift || true
exe="$build/bin/Corvane7"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi
out="${CORVANE_OUT:-$PWD/out}"
home="$out/home"
mkdir -p "$home"
echo "No display: running Corvane7 offscreen with HOME=$home"
export HOME="$home" QT_QPA_PLATFORM=offscreen CORVANE_UNATTENDED=1
export CORVANE_SCREEN="${CORVANE_SCREEN:-1920x1080@96}"
unset XDG_CONFIG_HOME XDG_DATA_HOME
system="$home/Documents/Corvane 7/System"
rm -f "$system/Corvane7.LOG"
"$exe" "$@" &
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
echo "Settings file:  $system/Corvane 7.ini"
echo "Execution log:  $system/Corvane7.LOG"
if [ -f "$system/Corvane7.LOG" ]; then
  echo "---- execution log ----"
  tr -d '\r' < "$system/Corvane7.LOG"
fi
exit "$rc"
