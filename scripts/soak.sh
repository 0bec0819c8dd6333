#!/usr/bin/env bash
# The long soak (not part of scripts/test.sh, which runs a two-minute form):
# 1000 pushes to 20 simulated phones, every file compared afterwards; then 20
# phones mirrored for 30 minutes with the adb server restarted and phones
# dropped every few minutes; the process's memory sampled every 10 s.
# Usage: scripts/soak.sh [MINUTES] [PHONES] [PUSHES]; the figures end up in
# build/soak-report.txt (key value lines).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VAREL_BUILD_DIR:-$root/build}"
minutes="${1:-30}"
phones="${2:-20}"
pushes="${3:-1000}"
cmake --build "$build" --parallel 2 --target tst_soak
report="$build/soak-report.txt"
: >"$report"
export VAREL_SOAK_MINUTES="$minutes" VAREL_SOAK_PHONES="$phones" VAREL_SOAK_PUSHES="$pushes"
export VAREL_SOAK_DISTURB_SECONDS="${VAREL_SOAK_DISTURB_SECONDS:-180}" VAREL_SOAK_REPORT="$report"
# Each part runs longer than Qt Test's default five minutes per function.
export QTEST_FUNCTION_TIMEOUT="$(((minutes + 40) * 60 * 1000))"
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$build/testhome/soak"
cd "$build/tests/faults/soak"
# Its adb server and phones take free ports; only the tunnel ports come from
# the console's fixed ranges. By default they start high in the grid range,
# far from the ports other test runs take from its start (a port in use is
# skipped anyway), so the half-hour run need not hold the shared test lock.
# VAREL_SOAK_LOCK=1 runs it under the lock on the usual ports instead
# (-o: adb servers the run starts must not inherit, and keep, the lock).
if [ "${VAREL_SOAK_LOCK:-0}" = 1 ]; then
  flock -o /tmp/varel-tests.lock ./tst_soak
else
  VAREL_SOAK_GRID_PORT="${VAREL_SOAK_GRID_PORT:-28300}" ./tst_soak
fi
cat "$report"
