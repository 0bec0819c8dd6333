#!/usr/bin/env bash
# Measures phonesim's CPU in replay mode: N phones streaming to consuming clients
# through a private adb server (forward tunnels), over a fixed duration.
#   tools/phonesim/measure_replay.sh [PHONES=32] [SECONDS=30] [SIZE=720x1280] [FPS=15] [MODE=replay|live]
# Needs python3 for the consuming client. Loopback only.
set -euo pipefail
phones=${1:-32}; secs=${2:-30}; size=${3:-720x1280}; fps=${4:-15}; mode=${5:-replay}
replay=(--replay auto); [ "$mode" = live ] && replay=()
root="$(cd "$(dirname "$0")/../.." && pwd)"
sim="${PHONESIM:-$root/build/bin/phonesim}"
work=$(mktemp -d)
port=$(python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
export ANDROID_ADB_SERVER_PORT=$port ADB_MDNS=0 ADB_USB=0 ADB_EMU=0
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  adb kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$sim" --phones "$phones" --size "$size" --fps "$fps" "${replay[@]}" --event-log "$work/events.jsonl" \
  --ports-file "$work/ports.json" </dev/null >"$work/sim.out" 2>&1 &
simpid=$!; pids+=($simpid)
for _ in $(seq 50); do [ -f "$work/ports.json" ] && break; sleep 0.1; done
adb -P "$port" nodaemon server start >"$work/adb.log" 2>&1 &
adbpid=$!; pids+=($adbpid)
sleep 0.5
serials=$(python3 -c 'import json,sys;print(" ".join(p["serial"] for p in json.load(open(sys.argv[1]))["phones"]))' "$work/ports.json")
echo "phonesim stand-in" >"$work/scrcpy-server"
locals=()
i=0
for s in $serials; do
  adb connect "$s" >/dev/null
  adb -s "$s" wait-for-device
  adb -s "$s" push "$work/scrcpy-server" /data/local/tmp/scrcpy-server.jar >/dev/null
  scid=$(printf '%08x' $((i + 1)))
  lp=$(adb -s "$s" forward tcp:0 "localabstract:scrcpy_$scid")
  adb -s "$s" shell CLASSPATH=/data/local/tmp/scrcpy-server.jar app_process / com.genymobile.scrcpy.Server 4.1 \
    tunnel_forward=true audio=false control=false max_fps="$fps" "scid=$scid" >/dev/null 2>&1 &
  pids+=($!)
  locals+=("$lp")
  i=$((i + 1))
done
sleep 1
# The consumer reads every stream to the end of the measurement.
python3 - "$secs" "${locals[@]}" >"$work/consumer.out" <<'PY' &
import socket, sys, time, selectors
secs = float(sys.argv[1]); ports = [int(p) for p in sys.argv[2:]]
sel = selectors.DefaultSelector(); total = 0
for p in ports:
    s = socket.create_connection(("127.0.0.1", p)); s.setblocking(False); sel.register(s, selectors.EVENT_READ)
end = time.time() + secs + 3
while time.time() < end:
    for key, _ in sel.select(0.5):
        try:
            d = key.fileobj.recv(1 << 16)
        except BlockingIOError:
            continue
        total += len(d)
print(total)
PY
conspid=$!; pids+=($conspid)
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
s0=$(ticks $simpid); a0=$(ticks $adbpid); t0=$(date +%s.%N)
sleep "$secs"
s1=$(ticks $simpid); a1=$(ticks $adbpid); t1=$(date +%s.%N)
wait $conspid || true
bytes=$(cat "$work/consumer.out")
packets=$(grep -c '"kind":"video_packet"' "$work/events.jsonl" || true)
python3 - "$s0" "$s1" "$a0" "$a1" "$t0" "$t1" "$hz" "$phones" "$bytes" "$packets" "$fps" <<'PY'
import sys
s0, s1, a0, a1, t0, t1, hz, n, b, pk, fps = map(float, sys.argv[1:])
wall = t1 - t0
print(f"phones={int(n)} wall={wall:.1f}s")
print(f"phonesim CPU: {100 * (s1 - s0) / hz / wall:.1f}% of one core")
print(f"adb server CPU: {100 * (a1 - a0) / hz / wall:.1f}% of one core")
print(f"consumed {b / 1e6:.1f} MB; packets written {int(pk)} (expected about {int(n * fps * (wall + 5))})")
PY
