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
# Only what the program needs to run: the two programs and the SQLite
# extension; scripts/test.sh builds the tests and the benchmarks.
./scripts/build.sh backoffice backoffice-cli backoffice_sqlite
BUILD_DIR="${BUILD_DIR:-build}"
"$BUILD_DIR/app/backoffice-cli" "$@" demo --if-missing

# Qt wants a private runtime folder; a session without one (a plain ssh or
# su shell) gets one of the user's own, so that no warning shows at each start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="${HOME:-/tmp}/.cache/backoffice-runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
fi

# The counters send their messages to port 1007, below 1024: on Linux the
# program needs the capability to bind it. It is given with root rights when
# they are at hand without a question (as for the packages); otherwise the
# program runs on without the messages and docs/counters.md says what to do.
PROGRAM="$BUILD_DIR/app/backoffice"
if command -v setcap >/dev/null 2>&1 && ! getcap "$PROGRAM" 2>/dev/null | grep -q cap_net_bind_service; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo -n"
  $SUDO setcap cap_net_bind_service=+ep "$PROGRAM" 2>/dev/null ||
    echo "run.sh: could not let the program use port 1007 for the counters' messages (see docs/counters.md)." >&2
fi
exec "$PROGRAM" "$@"
