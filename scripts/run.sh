#!/usr/bin/env bash
# Installs what is needed, builds, creates the demo shop on the first run and
# starts the program.
#
# The demo shop is made when the shop database is missing. The password of its
# user Administrator comes from BACKOFFICE_ADMIN_PASSWORD; when that is not set
# and this is a terminal, it is asked for.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
"$BUILD_DIR/app/backoffice-cli" "$@" demo --if-missing
exec "$BUILD_DIR/app/backoffice" "$@"
