#!/usr/bin/env bash
# Sets up, builds, and runs the whole test suite (offscreen, Hungarian locale).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"
