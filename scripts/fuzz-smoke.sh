#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each a fixed number of
# inputs from its seeds, with a fixed seed of its own, so that a run finds the
# same on every machine: scripts/fuzz-smoke.sh [folder] [runs of the raw target]
# (the file target takes half as many, the object target five times as many).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-fuzz}
runs=${2:-20000}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DNORRIK_FUZZ=ON -DNORRIK_SANITIZE=ON -DNORRIK_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_raw fuzz_tfile fuzz_tfile_seeds fuzz_read_object fuzz_read_object_seeds

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tfile" "$work/io" "$work/raw"
"$build/fuzz/tfile/fuzz_tfile_seeds" "$work/tfile"
"$build/fuzz/io/fuzz_read_object_seeds" "$work/io"
cp "$root"/fuzz/raw/corpus/* "$work/raw"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in raw/fuzz_raw:raw:$runs tfile/fuzz_tfile:tfile:$((runs / 2)) io/fuzz_read_object:io:$((runs * 5)); do
  IFS=: read -r program corpus count <<< "$target"
  echo "-- $program, $count inputs"
  "$build/fuzz/$program" -seed=1 -runs="$count" -print_final_stats=0 "$work/$corpus" \
    > "$work/log" 2>&1 || { tail -n 60 "$work/log"; exit 1; }
  grep -E '^Done [0-9]+ runs' "$work/log"
done
