#!/usr/bin/env bash
# Whether the window keeps every frame of a fast device whatever its period, and what it costs:
# the simulated device sends a hundred frames a second at 921,600 baud; the window polls every
# PERIOD seconds (1 and 30 by default) for SECONDS after its start; the frames its trace journal
# kept are compared with those the device sent meanwhile; then the same for `kelvaro-cli record`
# at a period of 30 s. bench/drain.sh [SECONDS [PERIOD...]]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-40}
shift || true
periods=("$@")
[ ${#periods[@]} -gt 0 ] || periods=(1 30)
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
# The window connects at the device's speed, as a user would set it.
mkdir -p "$work/config/Kelvaro"
echo '{"config": {"serialPort": {"baudRate": 921600}}}' >"$work/config/Kelvaro/config.json"

for period in "${periods[@]}"; do
    "$root/build/bin/kelvaro-sim" --pty --link "$work/port" --period-ms 10 --baud 921600 \
        --log "$work/sim.log" >/dev/null &
    sim=$!
    for _ in $(seq 50); do [ -e "$work/port" ] && break; sleep 0.1; done
    QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
        LIBSERIALPORT_PATH="$root/build/virtual-port" KELVARO_VIRTUAL_PORTS="$work/port" \
        "$root/build/bin/kelvaro_window_cpu" "$work/port" connection "$seconds" "$period" \
        >"$work/window.out"
    kill "$sim"
    wait "$sim" 2>/dev/null || true
    python3 - "$work/sim.log" "$work/window.out" "$period" <<'PY'
import json, sys
sent = []
for entry in open(sys.argv[1]):
    frame = json.loads(entry)["text"]
    sent.append(frame.split("\n")[0])
out = open(sys.argv[2]).read().splitlines()
cpu = out[0]
kept = int(out[1].split()[1])
first = out[2][len("first "):]
last = out[3][len("last "):]
start = sent.index(first)
end = len(sent) - 1 - sent[::-1].index(last)
expected = end - start + 1
print(f"drain: period {sys.argv[3]} s: {expected} frames sent while connected, {kept} kept, "
      f"{expected - kept} lost; {cpu}")
PY
    rm -f "$work/sim.log" "$work/port"
done

"$root/build/bin/kelvaro-sim" --pty --link "$work/port" --period-ms 10 --baud 921600 \
    --log "$work/sim.log" >/dev/null &
sim=$!
for _ in $(seq 50); do [ -e "$work/port" ] && break; sleep 0.1; done
LIBSERIALPORT_PATH="$root/build/virtual-port" timeout -s INT "$seconds" \
    "$root/build/bin/kelvaro-cli" record --port "$work/port" --baud 921600 --period 30 \
    --csv "$work/record.csv" || true
kill "$sim"
wait "$sim" 2>/dev/null || true
python3 - "$work/sim.log" "$work/record.csv" <<'PY'
import json, sys
sent = [json.loads(entry)["text"].split("\n")[0] for entry in open(sys.argv[1])]
kept = [line[21:].rstrip("\r\n") for line in open(sys.argv[2]) if line[21:].startswith("A,")]
start = sent.index(kept[0])
end = len(sent) - 1 - sent[::-1].index(kept[-1])
expected = end - start + 1
print(f"drain: kelvaro-cli record, period 30 s: {expected} frames sent while connected, "
      f"{len(kept)} kept, {expected - len(kept)} lost")
PY
