#!/usr/bin/env bash
# The live-update figures: starts a private broker node of its own (so the
# restart it measures disturbs nobody), runs bench_rabbit_intake, stops the node.
#   bench/rabbit_figures.sh [benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
export DALVI_BROKER_DIR="$PWD/$BUILD_DIR/broker-bench"
case "$BUILD_DIR" in /*) DALVI_BROKER_DIR="$BUILD_DIR/broker-bench" ;; esac
export DALVI_BROKER_SCRIPT="$PWD/scripts/broker"
# The node and the publishing thread stand in for other machines: niced, they
# leave the display's main loop the CPU it would have on its own machine.
export DALVI_BROKER_NICE=${DALVI_BROKER_NICE:-10}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
export QT_QPA_PLATFORM=offscreen
[ -x "$BUILD_DIR/bench/bench_rabbit_intake" ] || cmake --build "$BUILD_DIR" --target bench_rabbit_intake -j 2
trap 'scripts/broker stop >/dev/null || true' EXIT
scripts/broker start
eval "$(scripts/broker env)"
"$BUILD_DIR/bench/bench_rabbit_intake" "$@"
