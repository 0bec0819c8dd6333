#!/usr/bin/env bash
# ThreadSanitizer run of the threaded tests in a build folder of its own,
# build-tsan: the mirroring core (demuxer, decoder, frame buffer), the session,
# the mirror manager, group control and the recorder (its sound thread). Only
# the libraries those need and their test folders are configured, so the run
# stays short on a small machine. The simulated phones come from the main build
# (they are not what is under test).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/testlock.sh"
build="${VAREL_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${VAREL_TSAN_JOBS:-2}"

# Leave every other area out: their state never blocks this run.
exclude=()
for f in "$root"/src/*/CMakeLists.txt "$root"/tools/*/CMakeLists.txt "$root"/tests/*/*/CMakeLists.txt \
         "$root"/tests/support/CMakeLists.txt; do
  [ -f "$f" ] || continue
  rel="$(dirname "${f#"$root"/}")"
  case "$rel" in
    src/core|src/platform|src/qsc|src/app|src/backend|src/translations|tests/support) ;;
    tests/unit/qsc|tests/unit/session|tests/integration/session|tests/integration/mirror) ;;
    tests/unit/recording) ;;
    *) exclude+=("$rel") ;;
  esac
done
excluded="$(IFS=';'; echo "${exclude[*]:-}")"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVAREL_SANITIZE=thread -DVAREL_BUILD_PHONESIM=OFF -DVAREL_BUILD_TESTS=ON \
  "-DVAREL_EXCLUDE_DIRS=$excluded" >/dev/null
tests=(tst_qsc_demuxer tst_qsc_decoder tst_session tst_session_e2e tst_mirrormanager tst_groupcontrol tst_recorder)
cmake --build "$build" --parallel "$jobs" --target "${tests[@]}"

phonesim="${VAREL_PHONESIM:-$root/build/bin/phonesim}"
if [ ! -x "$phonesim" ]; then
  cmake --build "$root/build" --parallel "$jobs" --target phonesim
fi
export VAREL_PHONESIM="$phonesim"

# Qt and FFmpeg are not built with the sanitizer: hand-offs that happen inside
# them (Qt's own locks behind queued signals, FFmpeg's slice threads) are
# invisible to it, so reports whose every racing access lies there are noise.
supp="$build/tsan.supp"
cat >"$supp" <<'SUPP'
called_from_lib:libQt5Core.so.5
called_from_lib:libQt5Test.so.5
called_from_lib:libQt5Network.so.5
# GLib's allocator and main loop, under Qt's event dispatcher of every thread.
called_from_lib:libglib-2.0.so
# PulseAudio's own mainloop thread and its mutexes (the single window's sound).
called_from_lib:libpulsecommon
called_from_lib:libpulse.so
SUPP
export TSAN_OPTIONS="suppressions=$supp halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
cd "$build"
locked ctest --output-on-failure --timeout 240 -R "^($(IFS='|'; echo "${tests[*]}"))\$" "$@"
