#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need.
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libpng-dev libjpeg-dev libtiff-dev zlib1g-dev libminizip-dev
  mdbtools libmdb3 libmdbsql3 mdbtools-dev libxlsxwriter-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fontconfig locales
  xvfb xauth xdotool x11-utils imagemagick libtiff-tools pngcheck poppler-utils
  shapelib python3-openpyxl gdal-bin
)

# The fuzz command builds with clang and libFuzzer (./build.sh fuzz); the
# test command builds the harnesses too, so the fuzz build is checked.
if [ "${1:-}" = "fuzz" ] || [ "${1:-}" = "test" ]; then
  PACKAGES+=(clang libclang-rt-dev)
fi
# The benchmarks measure the delimited-text import beside pandas.read_csv.
if [ "${1:-}" = "bench" ]; then
  PACKAGES+=(python3-pandas)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "${WITH_LIBREOFFICE:-0}" = "1" ]; then
  if ! command -v soffice >/dev/null 2>&1; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends libreoffice-draw
  fi
fi

# A ',' decimal locale for the tests that check that files never follow the
# user's number format.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  if [ -f /etc/locale.gen ] && command -v locale-gen >/dev/null 2>&1; then
    $SUDO sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    $SUDO locale-gen >/dev/null || true
  fi
fi
