#!/bin/sh
# Builds the link-configuration fuzz target with clang's libFuzzer and runs it
# for a bounded time. Usage: run_fuzz.sh SOURCE_DIR WORK_DIR SECONDS
set -eu
src="$1"; work="$2"; seconds="$3"
mkdir -p "$work/corpus"
backend="$src/src/backend"
# Seeds: the script form, plain JSON, rich text and picture adverts.
printf 'var VarelLinks = {"enableAd": false};' > "$work/corpus/script"
printf '{"helpDoc":"<a style='"'"'color:##;'"'"' href='"'"'https://h/'"'"'>x</a>","imageAdInterval":4000}' > "$work/corpus/json"
printf '{"adText":"<script>x</script><b onclick=1>y</b><a href=javascript:z>w</a>"}' > "$work/corpus/rich"
printf '{"imageAds":[{"image":"https://h/p.png","link":"https://h/"},{"image":"file:///x"},7]}' > "$work/corpus/ads"
clang++ -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
  -I"$backend" $(pkg-config --cflags Qt5Core) \
  "$src/tests/fuzz/linkconfig/fuzz_linkconfig.cpp" "$backend/online/linkconfig.cpp" "$backend/online/jsonbody.cpp" \
  $(pkg-config --libs Qt5Core) -o "$work/fuzz_linkconfig"
cd "$work"
# A crash must fail the test, so the run's status is kept apart from the tail.
rc=0
./fuzz_linkconfig -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 corpus >fuzz.log 2>&1 || rc=$?
tail -n 40 fuzz.log
exit $rc
