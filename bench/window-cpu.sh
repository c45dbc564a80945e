#!/usr/bin/env bash
# The window's share of a core on one screen, at one frame a second from the simulated device,
# on a virtual display: bench/window-cpu.sh [SCREEN [SECONDS]].
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
screen=${1:-data}
seconds=${2:-60}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

Xvfb :97 -screen 0 1280x800x24 >/dev/null 2>&1 &
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X97 ] && break; sleep 0.1; done
"$root/build/bin/kelvaro-sim" --pty --link "$work/port" --period-ms 1000 >/dev/null &
for _ in $(seq 50); do [ -e "$work/port" ] && break; sleep 0.1; done
DISPLAY=:97 LIBSERIALPORT_PATH="$root/build/virtual-port" KELVARO_VIRTUAL_PORTS="$work/port" \
    "$root/build/bin/kelvaro_window_cpu" "$work/port" "$screen" "$seconds"
