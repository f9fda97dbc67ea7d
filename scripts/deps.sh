#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need (root or sudo).
set -euo pipefail
PKGS="cmake ninja-build g++ ccache pkg-config libsqlite3-dev sqlite3 qt6-base-dev qt6-serialport-dev
      libqt6sql6-sqlite libgtest-dev libgmock-dev libbenchmark-dev unixodbc-dev poppler-utils xvfb xauth libcap2-bin"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
