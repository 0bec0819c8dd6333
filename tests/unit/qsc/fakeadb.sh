#!/bin/sh
# Stand-in for adb in unit tests: records each command line and answers as
# the test asks through the environment.
[ -n "$FAKE_ADB_LOG" ] && printf '%s\n' "$*" >> "$FAKE_ADB_LOG"
if [ -n "$FAKE_ADB_ARGS" ]; then
  : > "$FAKE_ADB_ARGS"
  for a in "$@"; do printf '%s\n' "$a" >> "$FAKE_ADB_ARGS"; done
fi
case "$FAKE_ADB_MODE" in
  exit) exit "${FAKE_ADB_CODE:-0}" ;;
  crash) kill -SEGV $$ ;;
  bigout) head -c 70000 /dev/zero | tr '\0' 'x'; printf 'TAIL'; exit 0 ;;
  stderr) printf '%s\n' "$FAKE_ADB_STDERR" >&2; exit 0 ;;
esac
# Server start steps: "-s SERIAL <command> ..."; the key is the command, or
# "shell:<word>" for shell commands.
key="$3"
[ "$3" = shell ] && key="shell:$4"
case "$4" in CLASSPATH=*) exec sleep 30 ;; esac
for word in $FAKE_ADB_FAIL; do
  if [ "$key" = "$word" ]; then echo "adb: error: refused by test" >&2; exit 1; fi
done
exit 0
