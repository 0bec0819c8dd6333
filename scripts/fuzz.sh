#!/usr/bin/env bash
# Runs the fuzz targets of tests/fuzz for longer than the test suite does.
# Usage: scripts/fuzz.sh [SECONDS per target, default 600] [NAME...]
# Work folders (grown corpus, crash inputs) stay in build-fuzz/NAME. A crash
# stops the run with its report; save its input in tests/fuzz/NAME/corpus as a
# reproducer once the fault is fixed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
shift || true
work="${VAREL_FUZZ_DIR:-$root/build-fuzz}"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for d in "$root"/tests/fuzz/*/; do
    [ -f "$d/sources" ] && names+=("$(basename "$d")")
  done
fi
export QT_QPA_PLATFORM=offscreen
export VAREL_FUZZ_SEED="${VAREL_FUZZ_SEED:-0}"
export XDG_CONFIG_HOME="$work/home"
for name in "${names[@]}"; do
  echo "fuzz.sh: $name for $seconds s"
  sh "$root/tests/fuzz/run_target.sh" "$root" "$work/$name" "$name" "$seconds"
done
