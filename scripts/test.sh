#!/usr/bin/env bash
# Installs what is needed, builds everything (the programs, the tests and the
# benchmarks), and runs every test.
#
# --sanitize: the same in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/ unless BUILD_DIR says otherwise);
# a sanitizer report fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--sanitize" ]; then
  export BUILD_DIR="${BUILD_DIR:-build-asan}"
  # One CTest test per program: a process start costs most here.
  export CMAKE_ARGS="${CMAKE_ARGS:-} -DBACKOFFICE_SANITIZE=ON -DBACKOFFICE_BENCH=OFF -DBACKOFFICE_TESTS_BY_CASE=OFF"
  # Leaks are not checked: Qt and the platform libraries keep objects to the
  # end. The allocator keeps the memory a program frees instead of handing it
  # back to the system every few seconds: each hand-back empties the
  # processor's address cache, and a page given back faults when it is used
  # again; they were about a quarter of the leg's test time. It costs up to
  # two thirds more memory a program (under 2 GiB: the year-long report).
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:allocator_release_to_os_interval_ms=-1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  # The sanitizers make a program several times slower: a test program is
  # called stuck only after twenty minutes (the report engine's, which lays
  # out a year of bill lines, takes some eleven on a busy machine).
  TIMEOUT=1200
elif [ -n "${1:-}" ]; then
  echo "usage: $0 [--sanitize]" >&2
  exit 2
else
  # The benchmarks are built (not run: scripts/bench.sh runs them), so that a
  # change that breaks one fails here.
  export CMAKE_ARGS="-DBACKOFFICE_BENCH=ON ${CMAKE_ARGS:-}"
fi
./scripts/deps.sh
./scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
# The tests make thousands of small shop files and sync each write; on a
# shared disk the syncs are much of their time. They go to a folder in
# memory where the machine has one with room (2 GiB free; a container's is
# often 64 MiB), unless TMPDIR names another; removed at the end.
shm_free_kib() { df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }'; }
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] &&
  [ "$(shm_free_kib || echo 0)" -ge 2097152 ] 2>/dev/null; then
  TMPDIR=$(mktemp -d /dev/shm/backoffice-tests.XXXXXX)
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout "${TIMEOUT:-300}"
