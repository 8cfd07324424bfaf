#!/usr/bin/env bash
# The main command: sets up a fresh Debian 12 machine, builds, streams the
# simulator's built-in performance into the stand-in host and records a take.
# Headless (no display, or --headless): the host follows its default script
# (menu entry, connect, preview 3 s, record 3 s, stop, screenshot) and the BVH
# take, the face CSV and the screenshot stay under out/. With a display the
# host window opens, the panel's server field set to the simulator's address,
# with the simulator streaming until the window is closed. Only files this run
# wrote are reported.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
headless=0
for arg in "$@"; do
  case "$arg" in
    --headless) headless=1 ;;
    *) echo "usage: $0 [--headless]" >&2; exit 2 ;;
  esac
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then headless=1; fi

bash scripts/setup.sh
cmake --preset dev
cmake --build --preset dev

out="$root/out"
mkdir -p "$out/takes"
# Files older than this mark are from earlier runs.
run_mark="$out/.run-start"
touch "$run_mark"

# A free port, so a server already on 8765 does not get in the way.
sim_log="$out/simulator.log"
stdbuf -oL build-dev/bin/orvinta-capture-sim --host 127.0.0.1 --port 0 >"$sim_log" 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on [0-9.]*:\([0-9]*\)$/\1/p' "$sim_log" | head -n1)
  [ -n "$port" ] && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "run-demo: the simulator did not start:" >&2
  cat "$sim_log" >&2
  exit 1
fi
echo "run-demo: simulator streaming on 127.0.0.1:$port"

# The plug-in keeps its set-up in a folder of the demo's, never the user's own.
export XDG_CONFIG_HOME="$out/config"
host=(build-dev/bin/orvinta-host --takes-dir "$out/takes" --screenshot "$out/screenshot.png"
      --server "127.0.0.1:$port")
status=0
if [ "$headless" = 1 ]; then
  script="menu body_mocap_action; connect 127.0.0.1:$port; preview 3; record 3; stop; screenshot; quit"
  "${host[@]}" --headless --script "$script" || status=$?
else
  echo "run-demo: in the window choose Plugins > Merrowdale Tech > Orvinta MoCap, then Connect (127.0.0.1:$port is filled in) and Start"
  "${host[@]}" || status=$?
fi

new_takes=$(find "$out/takes" -maxdepth 1 -type f -newer "$run_mark" | sort)
if [ -n "$new_takes" ]; then
  echo "run-demo: takes written by this run:"
  echo "$new_takes" | sed 's/^/  /'
else
  echo "run-demo: this run wrote no take"
fi
if [ -f "$out/screenshot.png" ] && [ "$out/screenshot.png" -nt "$run_mark" ]; then
  echo "run-demo: screenshot $out/screenshot.png"
fi
exit "$status"
