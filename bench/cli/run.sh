#!/usr/bin/env bash
# `norrik signal` (hit table written to a file) against the library's read loop
# alone (GetNextEvent + FillData, bench_cli_baseline) on simulated signal runs
# of about 100 MB and 1 GB (the second: ten copies of the first), side by side
# with farm-bench. The ratio A/B is the figure. Each run writes a table of its
# own name, so that no run pays for replacing the previous one's.
#
#   bench/cli/run.sh [BUILD_DIR] [RECORDS] [COPIES]   (default: build, 42000 records, 10 copies)
#   NORRIK=/path/to/other/norrik bench/cli/run.sh ...  measures another program on the same runs
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
records=${2:-42000}
copies=${3:-10}
norrik=${NORRIK:-$build/tools/norrik/norrik}
baseline=$build/bench/cli/bench_cli_baseline
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$norrik" simulate "$work/ped.raw" --type pedestal --records 200 --run 1 >/dev/null
"$norrik" simulate "$work/sig.raw" --records "$records" --run 2 --tracks 3 --seed 2 >/dev/null
"$norrik" pedestal "$work/ped.raw" --out-dir "$work" >/dev/null
for ((i = 0; i < copies; i++)); do cat "$work/sig.raw"; done > "$work/big.raw"

for run in sig big; do
  echo "signal run $run: $(stat -c %s "$work/$run.raw") bytes"
  # $$ is each run's own shell: a fresh table name per run, removed after it.
  farm-bench -n 7 --timeout 1200 \
    --vs "sh -c 'exec $baseline $work/$run.raw $work 1 >/dev/null 2>&1'" \
    -- sh -c "$norrik signal $work/$run.raw --pedestal-dir $work --pedestal-run 1 --hits $work/hits.\$\$.txt >/dev/null 2>&1; s=\$?; rm -f $work/hits.\$\$.txt; exit \$s"
done
