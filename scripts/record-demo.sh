#!/usr/bin/env bash
# Without a display: sets up, builds, starts the simulated device and records it with
# kelvaro-cli, printing each record as a JSON line. Ctrl-C stops both.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

port="$root/build/kelvaro-demo-port"
"$root/build/bin/kelvaro-sim" --pty --link "$port" --mode "${KELVARO_DEMO_MODE:-star}" >/dev/null &
sim=$!
trap 'kill $sim 2>/dev/null; wait $sim 2>/dev/null' EXIT
for _ in $(seq 50); do [ -e "$port" ] && break; sleep 0.1; done

export LIBSERIALPORT_PATH="$root/build/virtual-port" KELVARO_VIRTUAL_PORTS="$port"
echo "Recording the simulated device on $port (Ctrl-C to stop)" >&2
"$root/build/bin/kelvaro-cli" record --port "$port" --jsonl
