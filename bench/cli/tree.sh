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
norrik=$build/tools/norrik/norrik
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$norrik" simulate "$work/ped.raw" --type pedestal --records 200 --run 1 >/dev/null
"$norrik" simulate "$work/sig.raw" --records "$records" --run 2 --tracks 3 --seed 2 >/dev/null
"$norrik" pedestal "$work/ped.raw" --out-dir "$work" >/dev/null
echo "signal run: $records records, $(stat -c %s "$work/sig.raw") bytes"

signal="$norrik signal $work/sig.raw --pedestal-dir $work --pedestal-run 1"
farm-bench -n 7 --timeout 600 \
  --vs "sh -c 'exec $signal --hits $work/hits.txt >/dev/null 2>&1'" \
  -- sh -c "exec $signal --tree $work/hits.root >/dev/null 2>&1"
echo "hit table: $(($(wc -l < "$work/hits.txt") - 1)) hits, $(stat -c %s "$work/hits.txt") bytes;" \
     "tree file: $(stat -c %s "$work/hits.root") bytes"
