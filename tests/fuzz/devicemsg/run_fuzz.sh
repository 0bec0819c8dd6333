#!/bin/sh
# Builds the device-message fuzz target with clang's libFuzzer and runs it for
# a bounded time. Usage: run_fuzz.sh SOURCE_DIR WORK_DIR SECONDS
set -eu
src="$1"; work="$2"; seconds="$3"
mkdir -p "$work/corpus"
qsc="$src/src/qsc"
# Seeds: one message of each kind.
printf '\000\000\000\000\002hi' > "$work/corpus/clipboard"
printf '\003\000\000\000\001\000\000\000\003a|b' > "$work/corpus/item"
printf '\004\000\000\000\001\000\000\000\002\000\000\000\000' > "$work/corpus/finished"
printf '\005\000\000\000\001\000\000\000\001p\000\000\000\001I' > "$work/corpus/icon"
clang++ -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined \
  -I"$qsc" $(pkg-config --cflags Qt5Core) \
  "$src/tests/fuzz/devicemsg/fuzz_devicemsg.cpp" "$qsc/control/devicemsg.cpp" \
  $(pkg-config --libs Qt5Core) -o "$work/fuzz_devicemsg"
cd "$work"
./fuzz_devicemsg -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 corpus 2>&1 | tail -n 12
