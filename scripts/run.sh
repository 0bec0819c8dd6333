#!/usr/bin/env bash
# Sets up the machine, builds, and starts the console.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
build="${VAREL_BUILD_DIR:-$root/build}"
exec "$build/bin/VarelGroupControl" "$@"
