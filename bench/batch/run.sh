#!/usr/bin/env bash
# norrik batch: the wall time of a campaign of signal runs with --jobs 1, 2, 4 and 8, side by
# side in one run, as speed-ups against --jobs 1; then, as root with Slurm installed, the
# same campaign on a one-node cluster against the local run with as many jobs as cores
# (the Slurm path's overhead). Each figure is the median of REPEATS runs in a fresh folder.
#
#   bench/batch/run.sh [BUILD_DIR] [RUNS] [RECORDS] [REPEATS]   (default: build, 8, 150000, 3)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-8}
records=${3:-150000}
repeats=${4:-3}
norrik=$build/tools/norrik/norrik
work=$(mktemp -d "${TMPDIR:-/tmp}/norrik-bench-batch-XXXXXX")
cleanup() {
  if declare -f stop_cluster >/dev/null; then stop_cluster; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$norrik" simulate "$work/ped.raw" --type pedestal --run 1 --records 200 >/dev/null
echo "ped.raw pedestal" >"$work/runs.txt"
for ((r = 2; r < runs + 2; r++)); do
  "$norrik" simulate "$work/s$r.raw" --run $r --records "$records" --seed $r >/dev/null
  echo "s$r.raw signal S$((r % 2))" >>"$work/runs.txt"
done

# The median wall time in seconds of a batch call with these options, from scratch each time.
median() {
  local times=()
  for ((i = 0; i < repeats; i++)); do
    rm -rf "$work/out"
    local start end
    start=$(date +%s.%N)
    "$norrik" batch "$work/runs.txt" --output "$work/out" "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((repeats + 1) / 2))p"
}

echo "campaign: 1 pedestal run, $runs signal runs of $records records, $(nproc) cores"
base=$(median --jobs 1)
printf 'jobs %-2d  %7.3f s  speed-up 1.00\n' 1 "$base"
for jobs in 2 4 8; do
  t=$(median --jobs $jobs)
  printf 'jobs %-2d  %7.3f s  speed-up %.2f  (time ratio %.2f)\n' $jobs "$t" "$(echo "$base / $t" | bc -l)" \
    "$(echo "$t / $base" | bc -l)"
done

# Where the time of a campaign goes, each step alone: the pedestal run and the merges are what
# jobs share out least (a setting's merge copies its runs' tree baskets in one process).
rm -rf "$work/out"
"$norrik" batch "$work/runs.txt" --output "$work/out" >/dev/null 2>&1
alone() {
  local start
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  echo "$(date +%s.%N) - $start" | bc
}
pedestal=$(alone "$norrik" pedestal "$work/ped.raw" --out-dir "$work/out/pedestals")
signal=$(alone "$norrik" analyse "$work/s2.raw" --calibration "$work/out/pedestals/Calib_Run1.root" \
  --output "$work/one.root" --report "$work/one.png")
setting=$(alone "$norrik" merge "$work/merge.root" "$work"/out/runs/Run{2,4}.root)
all=$(alone "$norrik" merge "$work/merge.root" "$work"/out/runs/Run*.root)
printf 'alone: pedestal run %.3f s, one signal run %.3f s, merge of 2 runs %.3f s, of all %d runs %.3f s\n' \
  "$pedestal" "$signal" "$setting" "$runs" "$all"

if [ "$(id -u)" = 0 ] && command -v slurmctld >/dev/null; then
  . "$root/tests/batch/slurm_cluster.sh"
  start_cluster "$work/cluster"
  cores=$(nproc)
  local_time=$(median --jobs "$cores")
  slurm_time=$(median --slurm --wait)
  printf 'local --jobs %d %.3f s, Slurm (one node) %.3f s: overhead %.2f s per campaign\n' "$cores" "$local_time" \
    "$slurm_time" "$(echo "$slurm_time - $local_time" | bc -l)"
else
  echo "Slurm overhead: not measured (needs root and slurmctld)"
fi
