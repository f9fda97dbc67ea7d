#!/usr/bin/env bash
# Installs the Debian packages the program and its tests need (root or sudo).
set -euo pipefail
# build: cmake ninja-build g++ ccache mold pkg-config, the SQLite and Qt headers;
# tests: GoogleTest, the sqlite3 shell (the loadable extension's test),
# pdftotext (the report viewer's PDF export); run.sh: setcap (the message port).
# ODBC backend: unixODBC's headers (build), the SQLite ODBC driver and odbcinst
# (its tests run through it), the FreeTDS driver (SQL Server).
PKGS="cmake ninja-build g++ ccache mold pkg-config libsqlite3-dev sqlite3 qt6-base-dev qt6-serialport-dev
      libgtest-dev libgmock-dev poppler-utils libcap2-bin unixodbc-dev odbcinst libsqliteodbc
      tdsodbc"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
