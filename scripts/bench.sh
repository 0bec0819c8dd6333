#!/usr/bin/env bash
# Builds the benchmarks and prints their tables. Never part of the test suite.
#   scripts/bench.sh [--phones 1,4,16,32,48] [--seconds 8] [--profile baseline|main] [--fanout 10,50]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" >/dev/null
build="${VAREL_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" -DVAREL_BUILD_BENCH=ON
echo "## Device list"
"$build/bench/bench_devicelist"
echo
echo "## Mirroring (session core against a bare libavcodec loop)"
VAREL_DECODER_THREADS="${VAREL_DECODER_THREADS:-1}" "$build/bench/bench_mirror" "$@" 2>/dev/null
