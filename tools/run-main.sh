#!/usr/bin/env bash
# Runs Corvane7 from a build folder. With a display it opens the program;
# without one it runs headless on the bundled samples.
set -euo pipefail
build="$1"; shift || true
exe="$build/bin/Corvane7"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi
out="${CORVANE_OUT:-$PWD/out}"
mkdir -p "$out"
echo "No display: running Corvane7 headless; output in $out"
export QT_QPA_PLATFORM=offscreen CORVANE_UNATTENDED=1
export CORVANE_SCREEN="${CORVANE_SCREEN:-1920x1080@96}"
exec "$exe" "$@"
