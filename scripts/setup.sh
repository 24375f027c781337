#!/usr/bin/env bash
# Installs the Debian packages of packages.txt that are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t wanted < <(grep -v '^[[:space:]]*\(#\|$\)' "$root/packages.txt")
missing=()
for entry in "${wanted[@]}"; do
  entry=${entry%%#*}
  entry=${entry//[[:space:]]/}
  [ -n "$entry" ] || continue
  pkg=${entry%%\?*}
  # "package?command": wanted only when the command is not on the PATH already.
  if [ "$entry" != "$pkg" ]; then
    command -v "${entry#*\?}" >/dev/null 2>&1 && continue
  fi
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
