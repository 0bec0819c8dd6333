#!/bin/sh
# Stands in for adb in the unit tests. Each test area installs a copy with its
# own default mode; $FAKE_ADB_MODE overrides it for one call. Every call is
# logged to $FAKE_ADB_LOG (one line of arguments; "start ARGS" and "end ARGS"
# in listing mode) and, one argument a line, to $FAKE_ADB_ARGS.
#   listing   "devices -l" prints $FAKE_ADB_LISTING after $FAKE_ADB_DELAY s
#   wifi      the Wi-Fi steps: FAKE_TCP_PORT (getprop), FAKE_TCPIP_EXIT,
#             FAKE_IP_FILE and FAKE_IP_EXIT (ip addr show wlan0),
#             FAKE_CONNECT_OUT and FAKE_CONNECT_EXIT (connect)
#   commands  after "-s SERIAL" the first word: echo WORDS | fail | crash |
#             sleep SECONDS | partial
#   exit      exits with $FAKE_ADB_EXIT after $FAKE_ADB_DELAY seconds, and
#             then logs its arguments to $FAKE_ADB_DONE (it was not cut off)
#   crash | bigout (70000 bytes, then TAIL) | stderr ($FAKE_ADB_STDERR)
#   steps     the server start steps ("-s SERIAL CMD ..."): refuses the
#             commands named in $FAKE_ADB_FAIL ("push", "shell:chmod", ...),
#             never finishes those in $FAKE_ADB_HANG; the server process
#             itself runs for 30 s
mode="${FAKE_ADB_MODE:-@FAKE_ADB_DEFAULT_MODE@}"
log() { [ -n "$FAKE_ADB_LOG" ] && printf '%s\n' "$*" >> "$FAKE_ADB_LOG"; }
if [ "$mode" = listing ]; then log "start $*"; else log "$*"; fi
if [ -n "$FAKE_ADB_ARGS" ]; then
  : > "$FAKE_ADB_ARGS"
  for a in "$@"; do printf '%s\n' "$a" >> "$FAKE_ADB_ARGS"; done
fi

case "$mode" in
  listing)
    if [ "$1" = devices ]; then
      [ -n "$FAKE_ADB_DELAY" ] && sleep "$FAKE_ADB_DELAY"
      [ -n "$FAKE_ADB_LISTING" ] && [ -f "$FAKE_ADB_LISTING" ] && cat "$FAKE_ADB_LISTING"
      echo "stderr is never read" >&2
    fi
    log "end $*"
    exit 0 ;;
  exit)
    [ -n "$FAKE_ADB_DELAY" ] && sleep "$FAKE_ADB_DELAY"
    [ -n "$FAKE_ADB_DONE" ] && printf '%s\n' "$*" >> "$FAKE_ADB_DONE"
    exit "${FAKE_ADB_EXIT:-0}" ;;
  crash) kill -SEGV $$ ;;
  bigout) head -c 70000 /dev/zero | tr '\0' 'x'; printf 'TAIL'; exit 0 ;;
  stderr) printf '%s\n' "$FAKE_ADB_STDERR" >&2; exit 0 ;;
  steps)
    key="$3"
    [ "$3" = shell ] && key="shell:$4"
    case "$4" in CLASSPATH=*) exec sleep 30 ;; esac
    for word in $FAKE_ADB_HANG; do
      [ "$key" = "$word" ] && exec sleep 30
    done
    for word in $FAKE_ADB_FAIL; do
      if [ "$key" = "$word" ]; then echo "adb: error: refused by test" >&2; exit 1; fi
    done
    exit 0 ;;
esac

serial=""
if [ "$1" = "-s" ]; then serial="$2"; shift 2; fi
case "$mode" in
  wifi)
    case "$1" in
      tcpip) echo "restarting in TCP mode port: $2"; exit "${FAKE_TCPIP_EXIT:-0}" ;;
      connect) echo "${FAKE_CONNECT_OUT:-connected to $2}"; exit "${FAKE_CONNECT_EXIT:-0}" ;;
      disconnect) echo "disconnected $2"; exit 0 ;;
      shell)
        case "$2" in
          getprop) echo "$FAKE_TCP_PORT"; exit 0 ;;
          "ip addr show wlan0")
            [ -n "$FAKE_IP_FILE" ] && cat "$FAKE_IP_FILE"
            [ "${FAKE_IP_EXIT:-0}" != 0 ] && echo "error: device offline" >&2
            exit "${FAKE_IP_EXIT:-0}" ;;
        esac ;;
    esac ;;
  commands)
    case "$1" in
      echo) shift; echo "$serial $*" ;;
      fail) echo "out"; echo "bad thing" >&2; exit 3 ;;
      crash) echo "before crash"; kill -SEGV $$ ;;
      sleep) exec sleep "$2" ;;
      partial) echo "partial"; exec sleep 10 ;;
    esac ;;
esac
exit 0
