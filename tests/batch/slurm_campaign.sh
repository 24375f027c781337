#!/bin/sh
# A small campaign (a pedestal run, three signal runs at two settings) with norrik batch
# on a one-node Slurm cluster started here, and with local jobs: the merged files of each
# setting must hold the same trees and histograms. Exit 77 (skipped) without root or Slurm.
# Usage: slurm_campaign.sh NORRIK FILE_DUMP
norrik=$1
dump=$2
here=$(cd "$(dirname "$0")" && pwd)

if [ "$(id -u)" != 0 ]; then echo "skipped: the cluster's daemons need root"; exit 77; fi
for tool in slurmctld slurmd sbatch squeue sinfo scancel python3; do
  command -v $tool >/dev/null 2>&1 || { echo "skipped: $tool is missing"; exit 77; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/norrik-slurm-XXXXXX") || exit 1
. "$here/slurm_cluster.sh"
finish() {
  status=$?
  stop_cluster
  [ $status = 0 ] || tail -n 20 "$scratch"/cluster/slurmctld.log "$scratch"/cluster/slurmd.log \
    "$scratch"/slurm/logs/*.out "$scratch"/slurm/logs/*.log >&2 2>/dev/null
  rm -rf "$scratch"
  exit $status
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$scratch" || exit 1
"$norrik" simulate ped1.raw --type pedestal --run 1 --records 120 >/dev/null || fail "simulate pedestal run"
"$norrik" simulate s2.raw --run 2 --records 40 --seed 2 >/dev/null || fail "simulate run 2"
"$norrik" simulate s3.raw --run 3 --records 40 --seed 3 >/dev/null || fail "simulate run 3"
"$norrik" simulate s4.raw --run 4 --records 40 --seed 4 --momentum 60 >/dev/null || fail "simulate run 4"
# A run whose last record is cut off: it fails, and so does the merge of its setting.
"$norrik" simulate s5.raw --run 5 --records 10 --seed 5 >/dev/null || fail "simulate run 5"
size=$(stat -c %s s5.raw)
head -c $((size - 100)) s5.raw >cut.raw
cat >runs.txt <<LIST
# run list of the test
ped1.raw pedestal
s2.raw signal 120GeV
s3.raw signal 120GeV ped1.raw
s4.raw signal 60GeV
cut.raw signal damaged
LIST

"$norrik" batch runs.txt --jobs 2 --output local >local.out 2>&1 && { cat local.out; fail "local batch passed a damaged run"; }
grep -q "batch: 6 done, 0 up to date, 2 failed" local.out || { cat local.out; fail "local batch"; }

start_cluster "$scratch/cluster" || fail "the cluster did not start"
# --wait is bounded by the test's own timeout too.
timeout 90 "$norrik" batch runs.txt --slurm --wait --time 5 --output slurm >slurm.out 2>&1 &&
  { cat slurm.out; fail "slurm batch passed a damaged run"; }
cat slurm.out
grep -q "^batch: 8 tasks ended, 2 failed" slurm.out || fail "slurm batch: tasks"
grep -q "^  signal run 5 failed (status 1): norrik analyse: .*(log: $scratch/slurm/logs/signal-5.log)$" slurm.out ||
  fail "slurm batch: the failed run is not told with its log"
grep -q "^  merge damaged failed (status 1): not run: what it needs failed" slurm.out ||
  fail "slurm batch: the merge of the failed run's setting"

for script in pedestals signals merge; do
  [ -s slurm/slurm/$script.sh ] || fail "no job script $script.sh"
done
for setting in 120GeV 60GeV; do
  "$dump" local/Setting_$setting.root >local-$setting.txt || fail "dump local $setting"
  "$dump" slurm/Setting_$setting.root >slurm-$setting.txt || fail "dump slurm $setting"
  [ -s local-$setting.txt ] || fail "empty dump of $setting"
  cmp -s local-$setting.txt slurm-$setting.txt || fail "setting $setting differs between local and Slurm"
done
grep -q "^tree tracks: 80 entries" local-120GeV.txt || fail "setting 120GeV does not hold both runs' 80 records"

# A second submission does again exactly what is missing: the damaged run and its merge.
"$norrik" batch runs.txt --slurm --wait --output slurm >again.out 2>&1
grep -q "pedestals.sh" again.out && { cat again.out; fail "second batch submitted the pedestal runs again"; }
grep -q "^#SBATCH --array=0-0$" slurm/slurm/signals.sh || fail "second batch: not one signal task"
grep -q "^batch: 2 tasks ended, 2 failed" again.out || { cat again.out; fail "second batch"; }
echo "ok: local and Slurm campaigns agree"
