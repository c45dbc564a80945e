#!/usr/bin/env bash
# Two builds of the window side by side, each on its own virtual display and simulated device,
# over the same seconds: the share of a core each takes on a screen, and their ratio. A change
# of a few per cent is lost in the noise of runs made one after the other; runs made at the same
# time see the same machine.
#   bench/window-cpu-pair.sh WINDOW-CPU-A WINDOW-CPU-B [SECONDS [RUNS [SCREEN...]]]
#   (30 s, 3 runs, every screen)
# WINDOW-CPU-A and -B are two builds' build/bin/kelvaro_window_cpu, for instance one of a
# worktree at the commit before a change. Every screen is measured at once in each run.
set -euo pipefail
usage() { sed -n '2,9p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; }
if [ $# -lt 2 ] || [ "$1" = --help ]; then
    usage
    [ "${1:-}" = --help ] && exit 0 || exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
builds=("$1" "$2")
seconds=${3:-30}
runs=${4:-3}
shift $(($# < 4 ? $# : 4))
screens=("$@")
[ ${#screens[@]} -gt 0 ] || screens=(connection data graphs fresnel debug)
warmup=${WARMUP:-25}
for build in "${builds[@]}"; do
    [ -x "$build" ] || { echo "window-cpu-pair: $build is not a program" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

# One build on one screen, on a display and a device of its own: its share of a core.
measure() {
    local build=$1 screen=$2 display=$3 out=$4
    local dir="$work/$display"
    mkdir -p "$dir/home"
    Xvfb ":$display" -screen 0 1920x1080x24 >/dev/null 2>&1 &
    local xvfb=$!
    "$root/build/bin/kelvaro-sim" --pty --link "$dir/port" --period-ms 1000 >/dev/null &
    local sim=$!
    for _ in $(seq 50); do [ -e "$dir/port" ] && [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
    DISPLAY=":$display" HOME="$dir/home" LIBSERIALPORT_PATH="$root/build/virtual-port" \
        KELVARO_VIRTUAL_PORTS="$dir/port" "$build" "$dir/port" "$screen" "$seconds" 1 "$warmup" \
        2>/dev/null | awk 'NR == 1 { print $3 }' >"$out"
    kill "$sim" "$xvfb" 2>/dev/null || true
    wait "$sim" "$xvfb" 2>/dev/null || true
}

# Displays from :140 up, two a screen.
for run in $(seq "$runs"); do
    display=140
    for screen in "${screens[@]}"; do
        for side in 0 1; do
            measure "${builds[$side]}" "$screen" $((display + side)) "$work/$screen-$side-$run" &
        done
        display=$((display + 2))
    done
    wait
    for screen in "${screens[@]}"; do
        printf 'run %d %-10s A %6.3f %% · B %6.3f %%\n' "$run" "$screen" \
            "$(cat "$work/$screen-0-$run")" "$(cat "$work/$screen-1-$run")"
    done
done

echo "mean ratio B / A over $runs runs of $seconds s:"
for screen in "${screens[@]}"; do
    paste <(cat "$work/$screen-0-"*) <(cat "$work/$screen-1-"*) |
        awk -v s="$screen" '$1 > 0 { r += $2 / $1; n++ } END { printf "  %-10s %.2f\n", s, (n ? r / n : 0) }'
done
