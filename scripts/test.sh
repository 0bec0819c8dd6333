#!/usr/bin/env bash
# Sets up the machine, builds and runs every test. Exits non-zero on any failure.
# The whole suite runs once, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan), then the threaded parts under
# ThreadSanitizer (build-tsan): one sanitized build instead of a plain one
# beside it keeps the run inside the budget of a two-core machine.
# VAREL_PLAIN=1 runs the suite in the plain build (build/) instead, the quick
# form while working; extra arguments go to ctest (for example -R tst_session).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/testlock.sh"
# Each step prints its time, so the budget of the whole run shows.
timed() {
  local name="$1"; shift
  local start=$SECONDS
  "$@"
  echo "test.sh: $name took $((SECONDS - start)) s"
}
timed setup "$root/scripts/setup.sh"
# Qt Quick tests need a display; one Xvfb serves the whole run.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  export DISPLAY=":$((90 + RANDOM % 100))"
  Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  sleep 1
fi
if [ "${VAREL_PLAIN:-0}" = "1" ]; then
  timed build "$root/scripts/build.sh"
  cd "${VAREL_BUILD_DIR:-$root/build}"
  timed ctest locked ctest --output-on-failure --parallel "${VAREL_TEST_JOBS:-3}" "$@"
  exit 0
fi
timed asan "$root/scripts/asan.sh" "$@"
if [ "${VAREL_SKIP_TSAN:-0}" != "1" ]; then
  # The simulated phones of the ThreadSanitizer tests are the ASan build's.
  VAREL_PHONESIM="${VAREL_ASAN_BUILD_DIR:-$root/build-asan}/bin/phonesim" timed tsan "$root/scripts/tsan.sh"
fi
