#!/bin/sh
# Stands in for a terminal emulator: records its working folder and arguments.
{ pwd; for a in "$@"; do printf '%s\n' "$a"; done; } > "$FAKE_TERMINAL_LOG"
