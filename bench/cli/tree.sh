#!/usr/bin/env bash
# `norrik signal --tree` (the hits as a framework tree) against `norrik signal` with the hit
# table, on the same simulated signal run, side by side with farm-bench. The ratio A/B is
# the figure (target <= 1.3).
#
#   bench/cli/tree.sh [BUILD_DIR] [RECORDS]    (default: build, 20000 records)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
records=${2:-20000}
source "$root/bench/cli/signal-run.sh"

signal="$norrik signal $work/sig.raw --pedestal-dir $work --pedestal-run 1"
farm-bench -n 7 --timeout 600 \
  --vs "sh -c 'exec $signal --hits $work/hits.txt >/dev/null 2>&1'" \
  -- sh -c "exec $signal --tree $work/hits.root >/dev/null 2>&1"
echo "hit table: $(($(wc -l < "$work/hits.txt") - 1)) hits, $(stat -c %s "$work/hits.txt") bytes;" \
     "tree file: $(stat -c %s "$work/hits.root") bytes"
