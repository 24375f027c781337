#!/usr/bin/env bash
# Installs what is missing, builds Norrik and runs its demo: a pedestal and a
# signal run of the sample set-up are simulated and analysed by the norrik
# command (pedestal files, hit table, summary). The files stay in build/demo.
#   scripts/demo.sh [norrik demo options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

echo "== build"
"$root/scripts/build.sh" "$root/build" >/dev/null

echo "== norrik demo"
exec "$root/build/tools/norrik/norrik" demo --dir "$root/build/demo" "$@"
