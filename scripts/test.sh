#!/usr/bin/env bash
# Installs what is missing, builds Norrik and runs the whole test suite,
# then once more under AddressSanitizer and UndefinedBehaviorSanitizer, and
# builds the fuzzers with clang and runs each on a fixed number of inputs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
"$root/scripts/setup.sh"

echo "== build and test"
"$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

echo "== build and test with sanitizers"
"$root/scripts/build.sh" "$root/build-sanitize" -DNORRIK_SANITIZE=ON -DNORRIK_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs" -LE nosanitize

echo "== fuzzers, built with clang, a short run each from their seeds"
"$root/scripts/fuzz-smoke.sh" "$root/build-fuzz"
