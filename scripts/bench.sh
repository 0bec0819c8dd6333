#!/usr/bin/env bash
# Builds the benchmarks (only their targets) and prints every table, each console
# figure beside the bare decoder's. Never part of the test suite; a failing
# benchmark prints what it has and does not fail a build.
#   scripts/bench.sh                 full run, about 11 minutes on 2 cores
#   scripts/bench.sh --quick         fewer counts and shorter windows, about 3 minutes
#   scripts/bench.sh [bench_mirror options]: --phones 1,4,16,32,48,60 --main-phones 1,16,48 --rounds 5
#       --seconds 10 --content texture|plain --fanout 10,50,100 --fanout-load 40
#   scripts/bench.sh --servers       only the fan-out to 60 targets on one adb server and split over three
# VAREL_BENCH_THUMBNAILS (150) and VAREL_BENCH_MANY (300) size the thumbnail and two-server rows,
# VAREL_BENCH_VITALS_PHONES (150) the fleet vitals row.
# VAREL_DECODER_THREADS (default 1 here: one decoding thread per session, like the bare loop).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VAREL_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh" >/dev/null
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DVAREL_BUILD_BENCH=ON >/dev/null
else
  cmake "$build" -DVAREL_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j2 --target bench_mirror bench_devicelist bench_automation phonesim
# --servers: only the fan-out across adb servers, 60 targets on the local server
# and then the same 60 split over three (the local one and two on loopback).
if [ "${1:-}" = "--servers" ]; then
  echo "Machine: $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
  for servers in 1 3; do
    echo
    echo "## Group input to 60 targets on $servers adb server(s)"
    VAREL_FANOUT_SERVERS=$servers VAREL_DECODER_THREADS="${VAREL_DECODER_THREADS:-1}" "$build/bench/bench_mirror" \
      --phones "" --main-phones "" --fanout 60 --fanout-load 0 \
      2> >(grep --line-buffered -E '^(fan-out|phonesim|could not)' >&2) | sed -n '/^### Group input/,$p' \
      || echo "(bench_mirror failed: $?)"
  done
  exit 0
fi
args=("$@")
if [ "${1:-}" = "--quick" ]; then
  args=(--phones 1,16,48 --main-phones 16 --seconds 6 --rounds 3 --fanout 10,100 "${@:2}")
fi
echo "Machine: $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "## Device list"
echo
"$build/bench/bench_devicelist" || echo "(bench_devicelist failed: $?)"
echo
echo "## Mirroring (session core against a bare libavcodec loop)"
echo
# Its error output is the sessions' log; only its own diagnostics are kept.
VAREL_DECODER_THREADS="${VAREL_DECODER_THREADS:-1}" "$build/bench/bench_mirror" "${args[@]}" \
  2> >(grep --line-buffered -E '^(fan-out|phonesim|could not)' >&2) \
  || echo "(bench_mirror failed: $?)"
echo
echo "## Phones out of view as thumbnails"
echo
# VAREL_BENCH_THUMBNAILS phones (150), VAREL_BENCH_THUMB_VISIBLE in view (24); 0 phones skips the tables.
VAREL_DECODER_THREADS="${VAREL_DECODER_THREADS:-1}" "$build/bench/bench_mirror" --phones "" --main-phones "" \
  --fanout "" --thumbnails "${VAREL_BENCH_THUMBNAILS:-150}" --thumb-visible "${VAREL_BENCH_THUMB_VISIBLE:-24}" \
  2> >(grep --line-buffered -E '^(phonesim|could not)' >&2) \
  || echo "(bench_mirror thumbnails failed: $?)"
echo
echo "## Hundreds of phones on two adb servers"
echo
# VAREL_BENCH_MANY phones (300) on two phonesim processes behind two adb servers,
# VAREL_BENCH_THUMB_VISIBLE in view; 0 phones skips the table.
VAREL_DECODER_THREADS="${VAREL_DECODER_THREADS:-1}" "$build/bench/bench_mirror" --phones "" --main-phones "" \
  --fanout "" --many "${VAREL_BENCH_MANY:-300}" --thumb-visible "${VAREL_BENCH_THUMB_VISIBLE:-24}" \
  2> >(grep --line-buffered -E '^(phonesim|could not)' >&2) \
  || echo "(bench_mirror many phones failed: $?)"
echo
echo "## Automation interface"
echo
# VAREL_BENCH_AUTOMATION_PHONES (60) phones for the shell command; 150 rows for the listing.
"$build/bench/bench_automation" --phones "${VAREL_BENCH_AUTOMATION_PHONES:-60}" --listed 150 \
  || echo "(bench_automation failed: $?)"
echo
echo "## Batch jobs: push and install on many phones"
echo
# VAREL_BENCH_BATCH_PHONES phones (40); the push window's job at 1 and 8 phones at once beside a shell's adb.
cmake --build "$build" -j2 --target bench_batch >/dev/null
"$build/bench/bench_batch" 2> >(grep --line-buffered -E '^(phonesim|could not)' >&2) \
  || echo "(bench_batch failed: $?)"
echo
echo "## Live log beside the grid"
echo
# VAREL_BENCH_LOG_SECONDS per phase (30; --quick 8), 16 mirrored phones, one more logging 5 000 lines a second.
cmake --build "$build" -j2 --target bench_livelog >/dev/null
log_seconds="${VAREL_BENCH_LOG_SECONDS:-30}"
[ "${1:-}" = "--quick" ] && log_seconds="${VAREL_BENCH_LOG_SECONDS:-8}"
VAREL_DECODER_THREADS="${VAREL_DECODER_THREADS:-1}" "$build/bench/bench_livelog" --seconds "$log_seconds" \
  2> >(grep --line-buffered -E '^(phonesim|could not)' >&2) \
  || echo "(bench_livelog failed: $?)"
echo
echo "## Recording every mirrored phone"
echo
# VAREL_BENCH_RECORD phones (40) mirrored, then all recorded; 0 skips the table.
VAREL_DECODER_THREADS="${VAREL_DECODER_THREADS:-1}" "$build/bench/bench_mirror" --phones "" --main-phones "" \
  --fanout "" --record "${VAREL_BENCH_RECORD:-40}" \
  2> >(grep --line-buffered -E '^(phonesim|could not)' >&2) \
  || echo "(bench_mirror recording failed: $?)"
echo
echo "## Fleet vitals: the monitor beside a shell loop"
echo
# VAREL_BENCH_VITALS_PHONES phones (150; --quick 40) read for VAREL_BENCH_VITALS_SECONDS (80; --quick 30)
# on the shortest cycle setting, then the same shell line from xargs -P 4 for as many cycles.
cmake --build "$build" -j2 --target bench_vitals >/dev/null
vitals_phones="${VAREL_BENCH_VITALS_PHONES:-150}"
vitals_seconds="${VAREL_BENCH_VITALS_SECONDS:-80}"
if [ "${1:-}" = "--quick" ]; then
  vitals_phones="${VAREL_BENCH_VITALS_PHONES:-40}"
  vitals_seconds="${VAREL_BENCH_VITALS_SECONDS:-30}"
fi
"$build/bench/bench_vitals" --phones "$vitals_phones" --seconds "$vitals_seconds" \
  2> >(grep --line-buffered -E '^(phonesim|could not)' >&2) \
  || echo "(bench_vitals failed: $?)"
echo
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
