#!/usr/bin/env bash
# Sets up the machine, builds, and starts the console. With no real phone
# attached it starts simulated phones on a private adb server, so a user's
# own adb server is never touched.
#   VAREL_DEMO_PHONES=N   number of simulated phones (default 4)
#   VAREL_DEMO=1          always use simulated phones
#   VAREL_BUILD_JOBS=N    parallel build jobs (default: every core)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="${VAREL_BUILD_DIR:-$root/build}"
# Only the program, the simulated phone and the files beside them: the test
# programs are built by the test command, when someone runs the tests.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target varel_run --parallel "${VAREL_BUILD_JOBS:-$(nproc)}"
program="$build/bin/VarelGroupControl"
phonesim="$build/bin/phonesim"

real_phones() {
  # Phones the user's own adb server sees (this starts it if needed, never restarts it).
  adb devices 2>/dev/null | awk 'NR > 1 && $2 == "device"' | wc -l
}

if [ "${VAREL_DEMO:-0}" != "1" ] && [ "$(real_phones)" -gt 0 ]; then
  echo "run: $(real_phones) phone(s) attached; starting the console"
  exec "$program" "$@"
fi

if [ ! -x "$phonesim" ]; then
  echo "run: no phone attached and no simulator built; starting the console alone"
  exec "$program" "$@"
fi

phones="${VAREL_DEMO_PHONES:-4}"
work="$(mktemp -d /tmp/varel-demo.XXXXXX)"
port=$(( 15100 + RANDOM % 800 ))
export ANDROID_ADB_SERVER_PORT="$port" ADB_MDNS=0 ADB_USB=0 ADB_EMU=0
# The demo keeps its settings apart, so simulated phones never land in the
# user's device history.
export XDG_CONFIG_HOME="$work/config"

cleanup() {
  adb kill-server >/dev/null 2>&1 || true
  [ -n "${sim_pid:-}" ] && kill "$sim_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

"$phonesim" --phones "$phones" --size 720x1280 --model DemoPhone --name "Demo-%n" \
  --event-log "$work/events.jsonl" --ports-file "$work/ports.json" > "$work/phonesim.out" 2> "$work/phonesim.err" &
sim_pid=$!
for _ in $(seq 1 100); do
  grep -q '^PHONESIM READY' "$work/phonesim.out" 2>/dev/null && break
  sleep 0.1
done
adb start-server >/dev/null 2>&1
for p in $(grep -o '"port":[0-9]*' "$work/phonesim.out" | cut -d: -f2); do
  adb connect "127.0.0.1:$p" >/dev/null || true
done

cat <<INFO
run: no phone attached; started $phones simulated phones (pid $sim_pid) on a private adb
     server at port $port. Their event log: $work/events.jsonl
     The demo's settings live in $work/config. Close the console window (or press Ctrl+C
     here) to stop the console, the phones and that adb server together.
INFO
"$program" "$@"
