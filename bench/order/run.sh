#!/usr/bin/env bash
# Sorts 100,000 names by the listing order and by the byte rule it
# replaced, ASCII names and names of many scripts. Builds into the folder
# given as $1 (default /tmp/order-bench). Usage: bench/order/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-/tmp/order-bench}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j > /dev/null
"$build/bin/order_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
