#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, ccache when present).
# BUILD_DIR names another build folder; CMAKE_ARGS adds configure options
# (e.g. "-DBACKOFFICE_SANITIZE=ON").
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
