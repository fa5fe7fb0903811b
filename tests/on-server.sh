#!/bin/sh
# Runs a test binary on the test server's store; skipped (77) without one.
[ -n "$LODRIN_TEST_SERVER" ] || { echo "LODRIN_TEST_SERVER is not set: no test server, skipped"; exit 77; }
exec "$@"
