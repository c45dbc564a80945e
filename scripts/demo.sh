#!/usr/bin/env bash
# Sets up, builds, starts the simulated device on a pseudo-terminal and opens the tool on it,
# ready to "Connect". Closing the window stops the simulator too.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "demo: the tool is a desktop program and this session has no display." >&2
    echo "demo: run it from a desktop, or record headless: scripts/record-demo.sh" >&2
    exit 1
fi

port="$root/build/kelvaro-demo-port"
"$root/build/bin/kelvaro-sim" --pty --link "$port" --mode "${KELVARO_DEMO_MODE:-star}" >/dev/null &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null' EXIT
for _ in $(seq 50); do [ -e "$port" ] && break; sleep 0.1; done

LIBSERIALPORT_PATH="$root/build/virtual-port" KELVARO_VIRTUAL_PORTS="$port" \
    "$root/build/bin/kelvaro-tool"
