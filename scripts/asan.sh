#!/usr/bin/env bash
# AddressSanitizer with UndefinedBehaviorSanitizer over the whole test suite,
# in a build folder of its own (build-asan). The simulated phones are built the
# same way, so a fault they provoke in our code is caught on both sides.
# Extra arguments go to ctest (for example -R tst_session).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/testlock.sh"
build="${VAREL_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${VAREL_ASAN_JOBS:-2}"

# Configured every time: test folders are found when the build is configured.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVAREL_SANITIZE=address,undefined -DVAREL_BUILD_PHONESIM=ON -DVAREL_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --parallel "$jobs"

# Qt, FFmpeg, Mesa and fontconfig are not built with the sanitizers. What they
# allocate once and keep for the life of the process (plugin tables, font
# caches, GL drivers, the QML type registry) shows as leaks at exit, and none of
# it is ours to free. A report is left out when one of these libraries made
# the allocation (it is on the allocation's stack); what our code allocates
# itself is always reported. The run prints which entries were used.
supp="$build/lsan.supp"
cat >"$supp" <<'SUPP'
# Font and GL drivers: caches kept until exit.
leak:libfontconfig.so
leak:libfreetype.so
leak:libGLX_mesa.so
leak:libgallium
leak:swrast_dri.so
leak:libEGL_mesa.so
leak:libLLVM
# Qt's plugin loader and platform integration keep their objects for the process.
leak:libQt5XcbQpa.so
leak:libqxcb.so
leak:libqoffscreen.so
leak:libdbus-1.so
leak:libglib-2.0.so
# What hangs off those objects (the offscreen screen, the Quick pixmap cache)
# shows as indirect leaks whose short stacks end in Qt itself: Qt is built
# without frame pointers, so the report cannot reach our frames for them.
leak:QScreen::QScreen
leak:QPlatformScreen::QPlatformScreen
leak:QWindowSystemInterface::handleScreenAdded
leak:QPlatformIntegration::createPlatformPixmap
leak:QtSharedPointer::ExternalRefCountData::getAndRef
leak:QObjectPrivate::addConnection
leak:QObject::QObject
leak:QImageData::create
leak:libQt5Quick.so
# Qt's network bearer plugins, loaded by the first fetch, keep D-Bus state.
leak:libqconnmanbearer.so
leak:libqnmbearer.so
leak:libqgenericbearer.so
SUPP
export ASAN_OPTIONS="detect_leaks=1 abort_on_error=0 halt_on_error=1 exitcode=67 detect_stack_use_after_return=0 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$supp print_suppressions=1 ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 exitcode=68 ${UBSAN_OPTIONS:-}"
# Qt and Mesa unload plugins and drivers before the exit leak check; what those
# modules' globals pointed at then looks leaked, with no module left to name.
# A dlclose that unloads nothing keeps them mapped, so such blocks stay
# reachable. It is preloaded into every process of the run (adb included,
# which it does not change), hence the link-order check is off.
keep="$build/keep-modules.so"
printf 'int dlclose(void *handle) { (void)handle; return 0; }\n' | cc -shared -fPIC -O2 -x c -o "$keep" -
export LD_PRELOAD="$keep${LD_PRELOAD:+:$LD_PRELOAD}"
export ASAN_OPTIONS="$ASAN_OPTIONS verify_asan_link_order=0"
# The simulated phones of the fixture come from this build too.
export VAREL_PHONESIM="$build/bin/phonesim"
cd "$build"
# The fuzz tests (label fuzz) build their targets with clang and its own
# sanitizers.
jobs_t="${VAREL_ASAN_TEST_JOBS:-3}"
if [ $# -gt 0 ]; then
  locked ctest --output-on-failure --parallel "$jobs_t" "$@"
  exit 0
fi
# The default run. The two fuzz targets whose builds compile most of the
# backend (label fuzz-long) are left to scripts/fuzz.sh.
locked ctest --output-on-failure --parallel "$jobs_t" -LE fuzz-long
