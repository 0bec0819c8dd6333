#!/usr/bin/env bash
# ThreadSanitizer run of the mirroring core's threaded tests (demuxer, decoder,
# frame buffer) in a build folder of its own, build-tsan. Only the qsc library, the
# portable layer it uses and its unit tests are configured, so the run stays
# short on a small machine.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VAREL_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="${VAREL_TSAN_JOBS:-2}"

# Leave every other area out: their state never blocks this run.
exclude=()
for f in "$root"/src/*/CMakeLists.txt "$root"/tools/*/CMakeLists.txt "$root"/tests/*/*/CMakeLists.txt \
         "$root"/tests/support/CMakeLists.txt; do
  [ -f "$f" ] || continue
  rel="$(dirname "${f#"$root"/}")"
  case "$rel" in
    src/platform|src/qsc|tests/unit/qsc) ;;
    *) exclude+=("$rel") ;;
  esac
done
excluded="$(IFS=';'; echo "${exclude[*]:-}")"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVAREL_SANITIZE=thread -DVAREL_BUILD_PHONESIM=OFF -DVAREL_BUILD_TESTS=ON \
  "-DVAREL_EXCLUDE_DIRS=$excluded" >/dev/null
cmake --build "$build" --parallel "$jobs" --target tst_qsc_demuxer tst_qsc_decoder

# Qt and FFmpeg are not built with the sanitizer: hand-offs that happen inside
# them (Qt's own locks behind queued signals, FFmpeg's slice threads) are
# invisible to it, so reports whose every racing access lies there are noise.
supp="$build/tsan.supp"
cat >"$supp" <<'SUPP'
called_from_lib:libQt5Core.so.5
called_from_lib:libQt5Test.so.5
called_from_lib:libQt5Network.so.5
SUPP
export TSAN_OPTIONS="suppressions=$supp halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
cd "$build"
ctest --output-on-failure --timeout 180 -L tsan -R 'tst_qsc_(demuxer|decoder)'
