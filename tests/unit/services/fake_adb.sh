#!/bin/sh
# Stands in for adb beside the command-service unit test. Each call appends
# "<args>" to $FAKE_ADB_LOG. After an optional "-s SERIAL" the first word says
# what to do: echo WORDS | fail | crash | sleep SECONDS | partial.
[ -n "$FAKE_ADB_LOG" ] && echo "$*" >> "$FAKE_ADB_LOG"
if [ "$1" = "-s" ]; then
  serial="$2"
  shift 2
fi
case "$1" in
  echo) shift; echo "$serial $*" ;;
  fail) echo "out"; echo "bad thing" >&2; exit 3 ;;
  crash) echo "before crash"; kill -SEGV $$ ;;
  sleep) exec sleep "$2" ;;
  partial) echo "partial"; exec sleep 10 ;;
esac
exit 0
