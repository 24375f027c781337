#!/usr/bin/env bash
# `norrik summary` of this build (A) against another build of it (B, the
# baseline: BEFORE=/path/to/norrik) on simulated runs of about 100 MB and 1 GB
# (the second: ten copies of the first), analysed with the pedestal files of a
# pedestal run, and on the signal run behind the pedestal run's own records.
# Prints farm-bench's A/B ratio and checks that both print the same summary.
#
#   BEFORE=/path/to/old/norrik bench/summary/run.sh [BUILD_DIR] [RECORDS] [COPIES]
#   (default: build, 42000 signal records, 10 copies)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
records=${2:-42000}
copies=${3:-10}
norrik=${NORRIK:-$build/tools/norrik/norrik}
before=${BEFORE:?BEFORE=/path/to/the baseline norrik}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$norrik" simulate "$work/ped.raw" --type pedestal --records 2000 --run 1 >/dev/null
"$norrik" simulate "$work/sig.raw" --records "$records" --run 2 --tracks 3 --seed 2 >/dev/null
"$norrik" pedestal "$work/ped.raw" --out-dir "$work" >/dev/null
cat "$work/ped.raw" "$work/sig.raw" > "$work/both.raw"
for ((i = 0; i < copies; i++)); do cat "$work/sig.raw"; done > "$work/big.raw"

measure() {
  echo "summary $*: $(stat -c %s "$1") bytes"
  "$norrik" summary "$@" > "$work/after.txt"
  # the baseline may print the library's messages among its report
  "$before" summary "$@" 2>/dev/null | grep -v -e '^File openend' -e '^About to' -e '^analysing' \
    -e '^Done Setting' -e '^Families Created' -e '^Detectors Created' -e '^Constructing TKaTestData' \
    -e '^Last Event' > "$work/before.txt"
  if cmp -s "$work/before.txt" "$work/after.txt"; then
    echo "same summary printed"
  else
    echo "SUMMARIES DIFFER"; diff "$work/before.txt" "$work/after.txt" || true
  fi
  farm-bench -n 5 --timeout 1800 --vs "$before summary $*" -- "$norrik" summary "$@"
}

measure "$work/sig.raw" --pedestal-dir "$work"
measure "$work/both.raw"
measure "$work/big.raw" --pedestal-dir "$work"
