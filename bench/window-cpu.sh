#!/usr/bin/env bash
# The window's share of a core on each screen, beside the serial terminal CuteCom reading the
# same stream: two simulated devices alike, a frame a second each, one read by the window and
# one by CuteCom, on a virtual display.
#   bench/window-cpu.sh [SECONDS [RUNS [SCREEN...]]]   (60 s, 5 runs, every screen)
# SCREEN: connection, data, graphs, fresnel, debug or trends (live, following the newest
# reading). Each run measures every screen in turn, CuteCom's share being taken over the same
# seconds; the summary gives each screen's median share and its median ratio to CuteCom's,
# which should be 0.5 at most. Each screen is measured in its steady state, once its history of
# 21 readings is full (WARMUP=25 s after the window starts, by default), as a screen is seen for
# hours. The virtual display is :97, or DISPLAY_NUMBER's.
# CuteCom sets the modem lines of the port it opens, which a pseudo-terminal refuses: a small
# preloaded library (libkelvaro_modem_lines_shim.so) grants them.
set -euo pipefail
usage() { sed -n '2,13p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; }
if [ "${1:-}" = --help ]; then
    usage
    exit 0
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
warmup=${WARMUP:-25}
runs=${2:-5}
shift $(($# < 2 ? $# : 2))
screens=("$@")
[ ${#screens[@]} -gt 0 ] || screens=(connection data graphs fresnel debug trends)
command -v cutecom >/dev/null || { echo "window-cpu: install cutecom (apt-get install cutecom)" >&2; exit 1; }
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
display=${DISPLAY_NUMBER:-97}
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 1920x1080x24 >/dev/null 2>&1 &
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

start_simulator() {
    "$root/build/bin/kelvaro-sim" --pty --link "$1" --period-ms 1000 >/dev/null &
    for _ in $(seq 50); do [ -e "$1" ] && break; sleep 0.1; done
}
start_simulator "$work/window-port"
start_simulator "$work/cutecom-port"

# CuteCom, opened on its port through its own settings and its "Open" button (Alt+O).
mkdir -p "$work/home/.config/CuteCom"
printf '[sessions]\n1\\BaudRate=115200\n1\\DataBits=8\n1\\Device=%s\n1\\FlowControl=0\n1\\OpenMode=3\n1\\Parity=0\n1\\StopBits=1\n1\\autoReconnect=false\n1\\name=Default\nsize=1\n' \
    "$work/cutecom-port" >"$work/home/.config/CuteCom/CuteCom5.conf"
HOME="$work/home" LD_PRELOAD="$root/build/bench/libkelvaro_modem_lines_shim.so" cutecom >/dev/null 2>&1 &
cutecom=$!
for _ in $(seq 100); do
    window=$(xdotool search --name '^CuteCom - ' 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
xdotool windowfocus "$window" key alt+o
opened=
for _ in $(seq 50); do
    if ls -l "/proc/$cutecom/fd" 2>/dev/null | grep -q /dev/pts/; then opened=yes; break; fi
    sleep 0.1
done
[ -n "$opened" ] || { echo "window-cpu: CuteCom did not open its port" >&2; exit 1; }

cpu_of() { "$root/build/bin/kelvaro_process_cpu" "$1"; }
results="$work/results"
for run in $(seq "$runs"); do
    for screen in "${screens[@]}"; do
        LIBSERIALPORT_PATH="$root/build/virtual-port" KELVARO_VIRTUAL_PORTS="$work/window-port" \
            "$root/build/bin/kelvaro_window_cpu" "$work/window-port" "$screen" "$seconds" 1 "$warmup" \
            >"$work/window-line" 2>/dev/null &
        window=$!
        sleep "$warmup"
        before=$(cpu_of "$cutecom")
        started=$(date +%s.%N)
        wait "$window"
        ended=$(date +%s.%N)
        after=$(cpu_of "$cutecom")
        window_share=$(awk 'NR == 1 { print $3 }' "$work/window-line")
        cutecom_share=$(awk -v u="$before" -v v="$after" -v a="$started" -v b="$ended" \
            'BEGIN { printf "%.4f", 100 * (v - u) / (b - a) }')
        ratio=$(awk -v w="$window_share" -v c="$cutecom_share" 'BEGIN { printf "%.2f", (c > 0 ? w / c : 0) }')
        printf 'run %d %-10s window %6.3f %% · CuteCom %6.3f %% · ratio %s\n' \
            "$run" "$screen" "$window_share" "$cutecom_share" "$ratio"
        echo "$screen $window_share $ratio" >>"$results"
    done
done

echo "median over $runs runs of $seconds s:"
for screen in "${screens[@]}"; do
    median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
    share=$(awk -v s="$screen" '$1 == s { print $2 }' "$results" | median)
    ratio=$(awk -v s="$screen" '$1 == s { print $3 }' "$results" | median)
    printf '  %-10s %6.3f %% of a core, %s times CuteCom\n' "$screen" "$share" "$ratio"
done
