#!/usr/bin/env bash
# Runs kelvaro-cli's decode and show on the captures with the Linux program and with the Windows
# one under Wine, and fails unless both print the same bytes: JSON and CSV are the same files on
# both systems.
# usage: same-output.sh LINUX_CLI WINDOWS_CLI WINE SAMPLES_DIR
set -euo pipefail
linux=$1 windows=$2 wine=$3 samples=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$samples"/*.txt "$work"/
cd "$work"
# The device's lines may end in CR LF, and a capture may hold the Ctrl-Z byte that ends a read
# in text mode.
sed 's/$/\r/' star-frame.txt >star-frame-crlf.txt
printf 'A,S,2301,52\x1a,-15\n' | cat - star-frame.txt >ctrl-z-frame.txt

status=0
compare() {
    local input=$1
    shift
    "$linux" "$@" <"$input" >linux.out 2>linux.err || true
    WINEDEBUG=-all "$wine" "$windows" "$@" <"$input" >windows.out 2>windows.err || true
    if cmp -s linux.out windows.out && cmp -s linux.err windows.err; then
        echo "same: kelvaro-cli $* ($(wc -c <linux.out) bytes)"
    else
        echo "DIFFERENT: kelvaro-cli $* < $input"
        diff <(od -c linux.out) <(od -c windows.out) | head -n 20 || true
        diff linux.err windows.err | head -n 10 || true
        status=1
    fi
}
time=(--time 2024-05-02T14:03:07)
compare /dev/null decode "${time[@]}" star-frame.txt delta-frame-cut-next.txt
compare /dev/null decode "${time[@]}" star-frame-crlf.txt ctrl-z-frame.txt
compare star-frame-crlf.txt decode "${time[@]}" -
compare /dev/null show graphs "${time[@]}" star-frame.txt delta-frame-cut-next.txt
compare /dev/null show graphs --phase "Phase 2" --voltage U --angle "(I,U)" --power Reactif \
    "${time[@]}" delta-frame-cut-next.txt delta-frame-cut-next.txt
compare /dev/null show fresnel --hide 3 "${time[@]}" delta-frame-cut-next.txt
compare /dev/null show fresnel "${time[@]}" star-frame-crlf.txt
compare /dev/null decode "${time[@]}" missing-capture.txt
exit $status
