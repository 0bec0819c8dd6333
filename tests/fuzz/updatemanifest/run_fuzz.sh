#!/bin/sh
# Builds the update-manifest fuzz target with clang's libFuzzer and runs it
# for a bounded time. Usage: run_fuzz.sh SOURCE_DIR WORK_DIR SECONDS
set -eu
src="$1"; work="$2"; seconds="$3"
mkdir -p "$work/corpus"
backend="$src/src/backend"
# Seeds: both field names, the script form, odd versions.
printf '{"version":"6.2.0","url":"https://h/p.zip","sha256":"%064d","must":true}' 0 > "$work/corpus/first"
printf 'var U = {"updateVersion":"6.1.10","updateDownurl":"https://h/a%%2Fb.exe?x#y","updateMust":"true"};' > "$work/corpus/second"
printf '{"version":"99999999999999999999.6rc..1-beta2","url":"https://h/"}' > "$work/corpus/version"
clang++ -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
  -I"$backend" $(pkg-config --cflags Qt5Core) \
  "$src/tests/fuzz/updatemanifest/fuzz_updatemanifest.cpp" "$backend/online/updatemanifest.cpp" \
  "$backend/online/jsonbody.cpp" \
  $(pkg-config --libs Qt5Core) -o "$work/fuzz_updatemanifest"
cd "$work"
# A crash must fail the test, so the run's status is kept apart from the tail.
rc=0
./fuzz_updatemanifest -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 corpus >fuzz.log 2>&1 || rc=$?
tail -n 40 fuzz.log
exit $rc
