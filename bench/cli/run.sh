#!/usr/bin/env bash
# `norrik signal` (hit table written to a file) against the library's read loop
# alone (GetNextEvent + FillData, bench_cli_baseline) on simulated signal runs
# of about 100 MB and 1 GB (the second: ten copies of the first), side by side
# with farm-bench. The ratio A/B is the figure. Each run writes a table of its
# own name, so that no run pays for replacing the previous one's, and a cleaner
# beside the runs removes each finished table, so that no run pays for deleting
# one either (about 60 ms for the 1 GB run's 340 MB; keeping them all instead
# fills the page cache with gigabytes of dirty pages, whose writing back and
# reclaim then slow the later runs). The hit table of each size is first
# compared byte for byte with one written by $REFERENCE (another norrik), if given.
#
#   bench/cli/run.sh [BUILD_DIR] [RECORDS] [COPIES]   (default: build, 42000 records, 10 copies)
#   NORRIK=/path/to/other/norrik bench/cli/run.sh ...  measures another program on the same runs
#   REFERENCE=/path/to/other/norrik bench/cli/run.sh ...  also checks that both write the same table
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
  if [[ -n ${REFERENCE:-} ]]; then
    "$norrik" signal "$work/$run.raw" --pedestal-dir "$work" --pedestal-run 1 --hits "$work/ours.txt" >/dev/null 2>&1
    "$REFERENCE" signal "$work/$run.raw" --pedestal-dir "$work" --pedestal-run 1 --hits "$work/theirs.txt" >/dev/null 2>&1
    if cmp -s "$work/ours.txt" "$work/theirs.txt"; then
      echo "hit table: the same bytes as $REFERENCE's ($(stat -c %s "$work/ours.txt") bytes)"
    else
      echo "hit table: DIFFERS from $REFERENCE's"; exit 1
    fi
    rm -f "$work/ours.txt" "$work/theirs.txt"
  fi
  # A table appears under its name when complete (until then it is in a staging folder).
  mkdir "$work/tables"
  (while [[ -d $work/tables ]]; do rm -f "$work"/tables/hits.*.txt; sleep 0.02; done) &
  cleaner=$!
  # $$ is each run's own shell: a fresh table name per run.
  farm-bench -n 7 --timeout 1200 \
    --vs "sh -c 'exec $baseline $work/$run.raw $work 1 >/dev/null 2>&1'" \
    -- sh -c "exec $norrik signal $work/$run.raw --pedestal-dir $work --pedestal-run 1 --hits $work/tables/hits.\$\$.txt >/dev/null 2>&1"
  kill "$cleaner"
  wait "$cleaner" 2>/dev/null || true
  rm -rf "$work/tables"
done
