#!/bin/sh
# Stands in for adb beside the backend unit tests. Every call is logged to
# $FAKE_ADB_LOG as "start <args>" and "end <args>"; "devices -l" prints the
# file $FAKE_ADB_LISTING after $FAKE_ADB_DELAY seconds.
[ -n "$FAKE_ADB_LOG" ] && echo "start $*" >> "$FAKE_ADB_LOG"
if [ "$1" = "devices" ]; then
  [ -n "$FAKE_ADB_DELAY" ] && sleep "$FAKE_ADB_DELAY"
  [ -n "$FAKE_ADB_LISTING" ] && [ -f "$FAKE_ADB_LISTING" ] && cat "$FAKE_ADB_LISTING"
  echo "stderr is never read" >&2
fi
[ -n "$FAKE_ADB_LOG" ] && echo "end $*" >> "$FAKE_ADB_LOG"
exit 0
