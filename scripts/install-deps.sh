#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Idempotent and quiet when everything is already present.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build pkg-config lld python3
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-odbc
  qt6-charts-dev qt6-multimedia-dev qt6-translations-l10n libgl-dev libqt6opengl6-dev
  libzint-dev libxlsxwriter-dev libfreexl-dev libzip-dev libyaz-dev yaz
  libssl-dev libcurl4-openssl-dev libjpeg-dev libgumbo-dev unixodbc-dev tdsodbc libsqlite3-dev sqlite3
  fonts-noto-cjk libbenchmark-dev libgtest-dev python3-sqlglot libxcb1-dev
  xvfb openbox xdotool xauth imagemagick zbar-tools poppler-utils unzip
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
