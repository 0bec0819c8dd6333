#!/usr/bin/env bash
# Sets up the machine, builds and runs every test. Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Each step prints its time, so the budget of the whole run shows.
timed() {
  local name="$1"; shift
  local start=$SECONDS
  "$@"
  echo "test.sh: $name took $((SECONDS - start)) s"
}
timed setup "$root/scripts/setup.sh"
timed build "$root/scripts/build.sh"
build="${VAREL_BUILD_DIR:-$root/build}"
cd "$build"
# Qt Quick tests need a display; one Xvfb serves the whole run.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  export DISPLAY=":$((90 + RANDOM % 100))"
  Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  sleep 1
fi
# The sanitizer passes first, each in its own build folder: the threaded parts
# under ThreadSanitizer, then the whole suite under AddressSanitizer with
# UndefinedBehaviorSanitizer.
if [ "${VAREL_SKIP_TSAN:-0}" != "1" ]; then
  timed tsan "$root/scripts/tsan.sh"
fi
if [ "${VAREL_SKIP_ASAN:-0}" != "1" ]; then
  # Unit and integration tests only: the fault suite, the soak and the window
  # tests take twice their time under the sanitizers, past the budget of two
  # cores; they run unsanitized below. VAREL_ASAN_ALL=1 runs everything.
  if [ "${VAREL_ASAN_ALL:-0}" = "1" ]; then
    timed asan "$root/scripts/asan.sh"
  else
    timed asan "$root/scripts/asan.sh" -L 'unit|integration' -LE 'fuzz|faults|soak'
  fi
fi
# The fuzz targets run briefly here (label fuzz); scripts/fuzz.sh runs them longer.
timed ctest ctest --output-on-failure --parallel "${VAREL_TEST_JOBS:-3}" "$@"
