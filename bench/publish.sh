#!/usr/bin/env bash
# N simulated meters at a frame a second, each read by a recorder of its own that publishes to
# one local Mosquitto and writes to one local InfluxDB, for SECONDS: the readings a second that
# reach a subscriber, each recorder's share of a core (the median), the broker's and InfluxDB's,
# and the latency from a frame's last byte on the line to the subscriber (p50, p99).
#   bench/publish.sh [N [SECONDS]]   (1 meter, 60 s)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
meters=${1:-1}
seconds=${2:-60}
for program in mosquitto influxd mosquitto_sub; do
    command -v "$program" >/dev/null ||
        { echo "publish: install mosquitto, mosquitto-clients and influxdb" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
. "$root/tests/support/local-servers.sh"
wait_for() { wait_until "$1" || { echo "publish: $2" >&2; exit 1; }; }
start_mosquitto "$work" || exit 1
broker_port=$mosquitto_port broker=$mosquitto_pid
start_influxd "$work" || exit 1
influx=$influx_pid

mosquitto_sub -h 127.0.0.1 -p "$broker_port" -t 'kelvaro/+/phase1' -q 1 -F '%U %t %p' \
    >"$work/received" &
ports=()
for i in $(seq "$meters"); do
    "$root/build/bin/kelvaro-sim" --pty --link "$work/port$i" --period-ms 1000 --seed "$i" \
        --log "$work/sim$i.log" >/dev/null &
    ports+=("$work/port$i")
done
for i in $(seq "$meters"); do wait_for "[ -e '$work/port$i' ]" "no simulator"; done
export LIBSERIALPORT_PATH="$root/build/virtual-port"
KELVARO_VIRTUAL_PORTS=$(IFS=:; echo "${ports[*]}")
export KELVARO_VIRTUAL_PORTS
recorders=()
for i in $(seq "$meters"); do
    "$root/build/bin/kelvaro-cli" record --port "$work/port$i" --device "meter$i" \
        --mqtt "mqtt://127.0.0.1:$broker_port" --influx "http://127.0.0.1:$influx_port/write?db=lab" \
        --queue-dir "$work/queues" --no-discovery >/dev/null 2>"$work/record$i.err" &
    recorders+=($!)
done

ticks_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
sleep 3  # connected, and past the first frames
declare -A before
for pid in "${recorders[@]}" "$broker" "$influx"; do before[$pid]=$(ticks_of "$pid"); done
started=$(date +%s.%N)
sleep "$seconds"
ended=$(date +%s.%N)
shares="$work/shares"
: >"$shares"
for pid in "${recorders[@]}" "$broker" "$influx"; do
    echo "$pid $(( $(ticks_of "$pid") - ${before[$pid]} ))" >>"$shares"
done
kill "${recorders[@]}"
wait "${recorders[@]}" 2>/dev/null || true
sleep 1

python3 - "$work" "$meters" "$started" "$ended" "$(getconf CLK_TCK)" "$broker" "$influx" <<'PY'
import json, statistics, sys
work, meters, started, ended, hertz, broker, influx = sys.argv[1:]
meters, started, ended, hertz = int(meters), float(started), float(ended), int(hertz)
span = ended - started
ticks = dict(line.split() for line in open(f"{work}/shares"))
share = lambda pid: 100.0 * int(ticks[pid]) / hertz / span
recorder_shares = [share(pid) for pid in ticks if pid not in (broker, influx)]
# The frame each phase1 message carries, by its voltage, current and active power in tenths and
# watts, as the device sent them.
sent = {}
for meter in range(1, meters + 1):
    for line in open(f"{work}/sim{meter}.log"):
        entry = json.loads(line)
        a = entry["text"].split("\n")[0].split(",")
        sent[(f"meter{meter}", int(a[2]), int(a[3]), int(a[5]))] = entry["sentMs"]
latencies, readings = [], 0
for line in open(f"{work}/received"):
    moment, topic, payload = line.rstrip("\n").split(" ", 2)
    moment = float(moment)
    values = json.loads(payload)
    if started <= moment <= ended:
        readings += 1
    key = (topic.split("/")[1], round(values["voltage_V"] * 10), round(values["current_A"] * 10),
           values["active_power_W"])
    if key in sent:
        latencies.append(moment * 1000 - sent[key])
latencies.sort()
pick = lambda q: latencies[min(len(latencies) - 1, int(q * len(latencies)))] if latencies else float("nan")
print(f"{len(latencies)} readings matched to the frames sent")
print(f"InfluxDB CPU {share(influx):.2f} %")
print(f"publish: {meters} meters: {readings / span:.1f} readings/s, recorder CPU "
      f"{statistics.median(recorder_shares):.2f} % each (median), broker CPU {share(broker):.2f} %, "
      f"latency p50 {pick(0.5):.0f} ms p99 {pick(0.99):.0f} ms")
PY
