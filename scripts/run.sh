#!/usr/bin/env bash
# Sets up, builds, and starts Lodrin on the data folder beside the program.
# On the first run that folder is created with demo data and a demo user,
# whose password is printed once.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
bin="$root/build/bin"
if [ ! -f "$bin/Data/regiszter.sqlite" ]; then
  "$bin/lodrin-adatmappa" demo "$bin/Data"
fi
export LANG=hu_HU.UTF-8
exec "$bin/Lodrin"
