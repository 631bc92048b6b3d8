#!/usr/bin/env bash
# Checks picture exports in other programs: LibreOffice converts the WMF and
# EMF exports (of a test log and of the shipped sample) to PNG, compared with
# our own rendering; a headless Chromium opens the HTML table. The tolerance
# is stated in tests/compiledlog/log_export_viewers_test.cpp. Skips (exit 77)
# when neither program is installed: `WITH_LIBREOFFICE=1 bash tools/setup.sh`
# installs LibreOffice, `apt-get install chromium` the browser.
#
# usage: export_viewers_check.sh <test_compiledlog> <bin folder with corvane_logrender> [folder to keep the pictures in]
set -euo pipefail
exe="${1:?usage: $0 <test_compiledlog> <bin folder> [picture folder]}"
bin="${2:?usage: $0 <test_compiledlog> <bin folder> [picture folder]}"
soffice="$(command -v soffice || command -v libreoffice || true)"
# Metafiles open in LibreOffice Draw: an installation without it (a
# spreadsheet-only one, say) cannot convert them and counts as none.
if [ -n "$soffice" ] && [ ! -e "$(dirname "$(readlink -f "$soffice")")/libsdlo.so" ]; then
  soffice=""
fi
chromium="$(command -v chromium || command -v chromium-browser || true)"
if [ -z "$soffice" ] && [ -z "$chromium" ]; then
  echo "SKIPPED: neither LibreOffice (soffice) nor Chromium is installed"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ -n "${3:-}" ]; then
  mkdir -p "$3"
  export CORVANE_KEEP_PICTURES="$(cd "$3" && pwd)"
fi
export QT_QPA_PLATFORM=offscreen CORVANE_UNATTENDED=1 CORVANE_SCREEN=1920x1080@96
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export HOME="$work/home"
mkdir -p "$HOME"
[ -n "$soffice" ] && export CORVANE_SOFFICE="$soffice"
[ -n "$chromium" ] && export CORVANE_CHROMIUM="$chromium"
# The shipped sample, compiled as the README's run does.
if [ -n "$soffice" ] && "$bin/corvane_logrender" "$bin/Samples/Borehole 1.dat" "$work/sample" >/dev/null 2>&1; then
  export CORVANE_EXPORT_SAMPLE="$work/sample/Borehole 1.qnt" CORVANE_EXPORT_SYSTEM="$bin/System"
fi
exec "$exe" --gtest_filter='ExportViewers.*'
