#!/usr/bin/env bash
# Runs the built test programs the way a busy CI machine runs them: several
# copies of each program at once, all pinned to two cores, for a few rounds.
# Prints every case that failed, with its program's output, and a summary.
# For developers (not run by CI): a test that waits for a fixed time, reads
# a list before it is in, or finds a gate taken by earlier work fails here
# long before it fails once in CI.
#
#   scripts/load-test.sh [-r rounds] [-c copies] [-p cpus] [-f gtest-filter] [-l] [program...]
#
#   -r rounds   rounds (default 5)
#   -c copies   copies of each program run at once (default 4)
#   -p cpus     the processors they share, as taskset takes them (default 0,1)
#   -f filter   a gtest filter for every program (default: every case)
#   -l          late reads: every list and report is read off the window's
#               thread and comes late (BACKOFFICE_LATE_READS), as when the
#               machine is too busy for the window's short wait: shows at
#               once every test that reads one before it is in
#   program     test programs to run, by name (test_report, report, ...);
#               default every test program of the build
#
# BUILD_DIR names the build folder (default build); the programs are built
# first (scripts/build.sh). A copy that runs longer than LOAD_TIMEOUT
# seconds (default 1200) is stopped and counted as failed.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=5
copies=4
cpus=0,1
filter='*'
late=
while getopts "r:c:p:f:lh" opt; do
  case "$opt" in
    r) rounds=$OPTARG ;;
    c) copies=$OPTARG ;;
    p) cpus=$OPTARG ;;
    f) filter=$OPTARG ;;
    l) late=1 ;;
    *)
      sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'
      exit 2
      ;;
  esac
done
shift $((OPTIND - 1))
BUILD_DIR="${BUILD_DIR:-build}"
timeout_s="${LOAD_TIMEOUT:-1200}"

programs=()
if [ $# -gt 0 ]; then
  for p in "$@"; do
    p=${p#test_}
    programs+=("test_$p")
  done
fi
if [ ${#programs[@]} -gt 0 ]; then
  ./scripts/build.sh make_test_templates "${programs[@]}" >/dev/null
else
  ./scripts/build.sh >/dev/null
fi
if [ ${#programs[@]} -eq 0 ]; then
  for f in "$BUILD_DIR"/tests/test_*; do
    [ -x "$f" ] && [ -f "$f" ] && programs+=("$(basename "$f")")
  done
fi

# The shared templates, made once as CTest's set-up step makes them.
templates="$PWD/$BUILD_DIR/tests/templates"
"$BUILD_DIR/tests/make_test_templates" "$templates" >/dev/null

# Each copy works in a folder of its own, in memory where there is room.
base=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ] &&
  [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -ge 2097152 ] 2>/dev/null; then
  base=/dev/shm
fi
work=$(mktemp -d "$base/backoffice-load.XXXXXX")
trap 'rm -rf "$work"' EXIT

failures=0
runs=0
started=$(date +%s)
for ((round = 1; round <= rounds; round++)); do
  for program in "${programs[@]}"; do
    pids=()
    for ((copy = 1; copy <= copies; copy++)); do
      dir="$work/$program.$copy"
      rm -rf "$dir"
      mkdir -p "$dir/tmp"
      (
        cd "$dir"
        if [ -n "$late" ]; then export BACKOFFICE_LATE_READS=1; fi
        TMPDIR="$dir/tmp" QT_QPA_PLATFORM=offscreen BACKOFFICE_TEST_TEMPLATES="$templates" \
          timeout -k 10 "$timeout_s" taskset -c "$cpus" \
          "$OLDPWD/$BUILD_DIR/tests/$program" --gtest_brief=1 --gtest_filter="$filter" \
          >"$dir/out" 2>&1
      ) &
      pids+=($!)
    done
    for ((copy = 1; copy <= copies; copy++)); do
      dir="$work/$program.$copy"
      runs=$((runs + 1))
      if wait "${pids[$((copy - 1))]}"; then
        continue
      else
        code=$?
      fi
      failures=$((failures + 1))
      echo "=== round $round, $program copy $copy: failed (exit $code)"
      [ "$code" -eq 124 ] && echo "    stopped after ${timeout_s} s"
      grep -E '^\[  FAILED  \]' "$dir/out" | sort -u | sed 's/^/    /' || true
      echo "--- output"
      tail -n 200 "$dir/out"
      echo "---"
    done
  done
  echo "round $round of $rounds: $failures failed of $runs runs so far ($(($(date +%s) - started)) s)"
done
echo "load test${late:+ (late reads)}: ${#programs[@]} programs, $copies copies at once on cpus $cpus, $rounds rounds:" \
  "$failures failed of $runs runs"
[ "$failures" -eq 0 ]
