#!/usr/bin/env bash
# Checks our EMF and WMF writers against LibreOffice: the metafile test drawing
# is written in both formats, converted to PNG by LibreOffice (headless) and
# compared with our own rendering of the drawing (the tolerance is stated in
# tests/platform/metafile_test.cpp). Skips (exit 77) when LibreOffice is not
# installed; `WITH_LIBREOFFICE=1 bash tools/setup.sh` installs it.
#
# usage: metafile_libreoffice_check.sh <path of test_platform> [folder to keep the pictures in]
set -euo pipefail
exe="${1:?usage: $0 <test_platform> [picture folder]}"
soffice="$(command -v soffice || command -v libreoffice || true)"
# Metafiles open in LibreOffice Draw: an installation without it (a
# spreadsheet-only one, say) cannot convert them and counts as none.
if [ -n "$soffice" ] && [ ! -e "$(dirname "$(readlink -f "$soffice")")/libsdlo.so" ]; then
  soffice=""
fi
if [ -z "$soffice" ]; then
  echo "SKIPPED: LibreOffice (soffice) is not installed; install it with WITH_LIBREOFFICE=1 bash tools/setup.sh"
  exit 77
fi
if [ -n "${2:-}" ]; then
  mkdir -p "$2"
  export CORVANE_KEEP_PICTURES="$(cd "$2" && pwd)"
fi
export CORVANE_SOFFICE="$soffice"
export QT_QPA_PLATFORM=offscreen CORVANE_UNATTENDED=1 CORVANE_SCREEN=1920x1080@96
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
exec "$exe" --gtest_filter='MetafileLibreOffice.*'
