#!/bin/sh
# Fake adb for the session tests: logs its arguments and exits with
# $FAKE_ADB_EXIT (0 by default), after $FAKE_ADB_DELAY seconds.
[ -n "$FAKE_ADB_LOG" ] && echo "$*" >> "$FAKE_ADB_LOG"
[ -n "$FAKE_ADB_DELAY" ] && sleep "$FAKE_ADB_DELAY"
exit "${FAKE_ADB_EXIT:-0}"
