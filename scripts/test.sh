#!/usr/bin/env bash
# Sets up the machine, builds and runs every test. Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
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
# The threaded core under ThreadSanitizer first, in its own build folder.
if [ "${VAREL_SKIP_TSAN:-0}" != "1" ]; then
  "$root/scripts/tsan.sh"
fi
ctest --output-on-failure --parallel "${VAREL_TEST_JOBS:-3}" "$@"
