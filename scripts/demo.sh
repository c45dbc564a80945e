#!/usr/bin/env bash
# Sets up, builds, and opens the tool connected to the device it simulates in its own process:
# KELVARO_DEMO_MODE=delta or mono for another wiring.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "demo: the tool is a desktop program and this session has no display." >&2
    echo "demo: run it from a desktop, or record headless: scripts/record-demo.sh" >&2
    exit 1
fi

exec "$root/build/bin/kelvaro-tool" --simulated "${KELVARO_DEMO_MODE:-star}"
