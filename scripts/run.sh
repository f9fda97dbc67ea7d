#!/usr/bin/env bash
# Installs what is needed, builds, creates the demo shop on the first run and
# starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
exec "$BUILD_DIR/app/backoffice" "$@"
