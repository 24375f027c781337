#!/usr/bin/env bash
# `norrik signal` (hit table written to a file) against the library's read loop
# alone (GetNextEvent + FillData, bench_cli_baseline) on the same simulated
# signal run, side by side with farm-bench. The ratio A/B is the figure.
#
#   bench/cli/run.sh [BUILD_DIR] [RECORDS]    (default: build, 20000 records)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
records=${2:-20000}
baseline=$build/bench/cli/bench_cli_baseline
source "$root/bench/cli/signal-run.sh"

farm-bench -n 7 --timeout 600 \
  --vs "sh -c 'exec $baseline $work/sig.raw $work 1 >/dev/null 2>&1'" \
  -- sh -c "exec $norrik signal $work/sig.raw --pedestal-dir $work --pedestal-run 1 --hits $work/hits.txt >/dev/null 2>&1"
echo "hit table: $(($(wc -l < "$work/hits.txt") - 1)) hits"
