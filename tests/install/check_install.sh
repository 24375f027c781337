#!/usr/bin/env bash
# check_install.sh BUILD_DIR PREFIX CONSUMER_SOURCE_DIR
set -euo pipefail
build=$1 prefix=$2 consumer=$3
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(ls -d "$prefix"/lib*/pkgconfig | head -n 1)
export PKG_CONFIG_PATH=$libdir
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"${CXX:-g++}" -std=c++17 "$consumer/consumer.cxx" -o "$work/with-pkgconfig" $(pkg-config --cflags --libs norrik)
"$work/with-pkgconfig" "$work/tree1.root" > "$work/pkgconfig.out"

cmake -S "$consumer" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/consumer" "$work/tree2.root" > "$work/cmake.out"

cmp "$work/pkgconfig.out" "$work/cmake.out"

# The installed command runs and finds the installed sample set-up.
"$prefix/bin/norrik" simulate "$work/run.raw" --records 3 >/dev/null
"$prefix/bin/norrik" headers "$work/run.raw" >/dev/null
grep -q '^hits 1$' "$work/pkgconfig.out"
grep -q '^calibrated channels 256, chips 2, good 256$' "$work/pkgconfig.out"
grep -q '^noise near 2: yes$' "$work/pkgconfig.out"
grep -q '^matches its set-up: yes$' "$work/pkgconfig.out"
grep -q "^histogram entries 4 mean 11.6667$" "$work/pkgconfig.out"
grep -q "^picture written$" "$work/pkgconfig.out"
grep -q '^tree ok$' "$work/pkgconfig.out"

# The installed Python module loads the installed libraries and finds the installed set-up.
site=$(ls -d "$prefix"/lib/python3*/dist-packages | head -n 1)
PYTHONPATH=$site /usr/bin/python3 - "$prefix" "$work/run.raw" <<'PY'
import os, sys
import norrik
prefix, raw = (os.path.realpath(p) for p in sys.argv[1:])
assert os.path.realpath(norrik.__file__).startswith(prefix), norrik.__file__
assert os.path.realpath(norrik.Setup().folder).startswith(prefix), norrik.Setup().folder
assert norrik.read_values(raw, (7, 1)).shape == (3, 256)
print(norrik.__version__)
PY
echo "installed package works"
