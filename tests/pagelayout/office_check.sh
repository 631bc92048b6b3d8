#!/usr/bin/env bash
# Checks the page's metafile exports in LibreOffice (see office_test.cpp).
# Skips (exit 77) when LibreOffice is not installed:
# `WITH_LIBREOFFICE=1 bash tools/setup.sh` installs it.
#
# usage: office_check.sh <test_pagelayout>
set -euo pipefail
exe="${1:?usage: $0 <test_pagelayout>}"
soffice="$(command -v soffice || command -v libreoffice || true)"
# Metafiles open in LibreOffice Draw: an installation without it (a
# spreadsheet-only one, say) cannot convert them and counts as none.
if [ -n "$soffice" ] && [ ! -e "$(dirname "$(readlink -f "$soffice")")/libsdlo.so" ]; then
  soffice=""
fi
if [ -z "$soffice" ]; then
  echo "SKIPPED: LibreOffice (soffice) is not installed"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen CORVANE_UNATTENDED=1 CORVANE_SCREEN=1920x1080@96
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export HOME="$work/home"
mkdir -p "$HOME"
export CORVANE_SOFFICE="$soffice"
exec "$exe" --gtest_filter='OfficeView.*'
