#!/usr/bin/env bash
# The longest main-loop stall during the whole connect flow: runs the
# connect-flow end-to-end test (the real program in-process, offscreen,
# against the simulator and a private broker) with a 1 ms probe timer on the
# main loop, and prints the longest gap the probe saw. Target: at most 16 ms.
#
#   bench/connect_flow_stall.sh [build dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cd "$here"
started=0
if [ -z "${DALVI_BROKER_PORT:-}" ]; then
  # A node of its own: stopping it at the end must not take the tests' node with it.
  export DALVI_BROKER_DIR="$build/broker-stall"
  scripts/broker start >/dev/null
  started=1
  eval "$(scripts/broker env)"
fi
cleanup() { [ "$started" = 1 ] && scripts/broker stop >/dev/null || true; }
trap cleanup EXIT
mkdir -p "$build/tests/runtime"
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software XDG_RUNTIME_DIR="$build/tests/runtime" \
  DALVI_MEASURE_STALLS=1 "$build/tests/test_e2e_connect_flow" 2>&1 | grep -E "FIGURE|^(PASS|FAIL)|Totals" || true
