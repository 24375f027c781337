#!/usr/bin/env bash
# The outputs of the calibration pass and of the signal processing of this
# build against those of another build of libNorrikReco (the baseline:
# BEFORE=/path/to/folder holding its libNorrikReco.so.1), on the same
# simulated runs: hit lists, counts and statuses must be equal, figures may
# differ by float rounding (the largest differences are printed). Then both
# benchmarks, side by side, on runs of RECORDS records (default 20000).
#
#   BEFORE=/path/to/old/lib [RECORDS=2000] bench/calibration/run.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
before=${BEFORE:?BEFORE=/path/to/the folder of the baseline libNorrikReco.so.1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
outputs=$build/bench/calibration/calibration_outputs
bench=$build/bench/calibration/bench_calibration

LD_LIBRARY_PATH=$before "$outputs" > "$work/before.txt"
"$outputs" > "$work/after.txt"
python3 "$root/bench/calibration/compare_outputs.py" "$work/before.txt" "$work/after.txt"
for run in 1 2; do
  echo "baseline:"; LD_LIBRARY_PATH=$before "$bench" ${RECORDS:-} | tail -n 5
  echo "this build:"; "$bench" ${RECORDS:-} | tail -n 5
done
