#!/usr/bin/env bash
# Builds the program (incrementally, in build/ or $VAREL_BUILD_DIR) and makes
# the Debian package with CPack; prints the package's path.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VAREL_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --parallel "$(nproc)" --target VarelGroupControl varel_translations >&2
out="${VAREL_PACKAGE_DIR:-$build/package}"
mkdir -p "$out"
(cd "$build" && cpack -G DEB -B "$out" >&2)
ls -t "$out"/*.deb | head -n 1 | xargs realpath
