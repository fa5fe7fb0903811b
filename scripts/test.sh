#!/usr/bin/env bash
# Sets up, builds, and runs the whole test suite (offscreen, Hungarian locale)
# with a private PostgreSQL server for the tests of the shared store: started
# in a temporary folder, handed to the tests in LODRIN_TEST_SERVER, and
# stopped and removed however this script ends.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"

server="$(mktemp -d "${TMPDIR:-/tmp}/lodrin-pg.XXXXXX")"
trap '"$root/scripts/pgserver.sh" stop "$server"' EXIT
# A signal ends the script through exit, so the trap above runs for it too.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
if ! LODRIN_TEST_SERVER="$("$root/scripts/pgserver.sh" start "$server")"; then
  echo "test.sh: the PostgreSQL server for the tests could not be started (the reason is above)" >&2
  exit 1
fi
export LODRIN_TEST_SERVER

ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"
