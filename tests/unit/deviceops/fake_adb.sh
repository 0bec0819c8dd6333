#!/bin/sh
# Stands in for adb beside the device-operation unit tests. Calls are logged to
# $FAKE_ADB_LOG, one line each. "devices" prints nothing (the scanner then
# leaves the model alone). The Wi-Fi steps answer from these variables:
#   FAKE_TCP_PORT     output of getprop service.adb.tcp.port
#   FAKE_TCPIP_EXIT   exit status of tcpip
#   FAKE_IP_FILE      output of "ip addr show wlan0"; FAKE_IP_EXIT its status
#   FAKE_CONNECT_OUT  output of connect (default "connected to EP"); FAKE_CONNECT_EXIT its status
[ -n "$FAKE_ADB_LOG" ] && echo "$*" >> "$FAKE_ADB_LOG"
if [ "$1" = "-s" ]; then shift 2; fi
case "$1" in
  devices) exit 0 ;;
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
esac
exit 0
