# Sourced by the benchmark scripts: $work holds a simulated pedestal run (run 1), its
# pedestal files and a signal run of $records records (run 2); $norrik is the command.
#   needs: $build, $records
norrik=$build/tools/norrik/norrik
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$norrik" simulate "$work/ped.raw" --type pedestal --records 200 --run 1 >/dev/null
"$norrik" simulate "$work/sig.raw" --records "$records" --run 2 --tracks 3 --seed 2 >/dev/null
"$norrik" pedestal "$work/ped.raw" --out-dir "$work" >/dev/null
echo "signal run: $records records, $(stat -c %s "$work/sig.raw") bytes"
