#!/bin/sh
# Builds one fuzz target (build_target.sh) and runs it for SECONDS over its seed
# corpus (tests/fuzz/NAME/corpus: the seeds and every reproducer found so far,
# all run first). New inputs go to WORK_DIR/corpus, never into the source tree;
# a crash leaves its input in WORK_DIR as crash-*, to be saved in the corpus.
# tests/fuzz/NAME/options, when present, holds the target's own libFuzzer
# options (input size limit and the like) on one line.
# The suite's runs start from a fixed seed (VAREL_FUZZ_SEED, 1 unless set), so
# a suite run explores the same inputs each time and fails only on a change of
# the code; scripts/fuzz.sh explores from a new seed each time (0: libFuzzer's
# own choice), and what it finds joins the corpus.
# Usage: run_target.sh SOURCE_DIR WORK_DIR NAME SECONDS [libFuzzer options...]
set -eu
src="$1"; work="$2"; name="$3"; seconds="$4"
shift 4
sh "$src/tests/fuzz/build_target.sh" "$src" "$work" "$name"
mkdir -p "$work/corpus"
cd "$work"
options=""
[ -f "$src/tests/fuzz/$name/options" ] && options="$(cat "$src/tests/fuzz/$name/options")"
seed="${VAREL_FUZZ_SEED:-1}"
# Qt's hash order feeds the coverage the fuzzer follows.
export QT_HASH_SEED=0
export LSAN_OPTIONS="suppressions=$src/tests/fuzz/lsan.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
status=0
# shellcheck disable=SC2086
./"fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -seed="$seed" $options "$@" \
  corpus "$src/tests/fuzz/$name/corpus" >"$work/fuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  # The report (stack, input file) is in the last part of the log.
  tail -n 80 "$work/fuzz.log"
else
  tail -n 12 "$work/fuzz.log"
fi
exit "$status"
