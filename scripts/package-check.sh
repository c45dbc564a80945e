#!/usr/bin/env bash
# Installs the Debian package as a user does, runs the installed programs (a 5-second record of
# the simulator, and the window on the simulated device), removes it, and fails unless the
# removal leaves nothing behind.
# usage: package-check.sh PACKAGE.deb  (apt-get needs root, or sudo)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
package=$(realpath "$1")
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
work=$(mktemp -d)
sim=
cleanup() {
    [ -z "$sim" ] || kill "$sim" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# What the package could leave: the system's folders, not apt's own records.
files_of_system() { find /usr /etc /opt -xdev 2>/dev/null | LC_ALL=C sort; }
files_of_system >"$work/before"

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get install -y -qq "$package" >/dev/null
echo "installed: $(dpkg-query -W -f='${Package} ${Version}, depends on ${Depends}' kelvaro-tool)"
for program in kelvaro-tool kelvaro-cli kelvaro-sim; do
    echo "$program: $(command -v "$program")"
done
desktop-file-validate /usr/share/applications/kelvaro-tool.desktop
kelvaro-tool --version
kelvaro-cli --help >/dev/null

# The simulator on a pseudo-terminal, read through the virtual port library installed in the
# program's private folder, at the installed configuration's speed.
port="$work/port"
kelvaro-sim --pty --link "$port" --period-ms 200 >/dev/null &
sim=$!
for _ in $(seq 100); do [ -e "$port" ] && break; sleep 0.1; done
status=0
LIBSERIALPORT_PATH=/usr/lib/kelvaro-tool KELVARO_VIRTUAL_PORTS="$port" \
    timeout --preserve-status -s INT 5 kelvaro-cli record --port "$port" --period 0 --jsonl >"$work/records.jsonl" ||
    status=$?
records=$(wc -l <"$work/records.jsonl")
echo "kelvaro-cli record for 5 s: $records records (exit $status)"
if [ "$status" -ne 0 ] || [ "$records" -eq 0 ]; then
    echo "package-check: the installed kelvaro-cli recorded nothing" >&2
    exit 1
fi
kill "$sim" && wait "$sim" 2>/dev/null || true
sim=

# The window as a new user tries it, on the device it simulates in delta wiring, for 5 s with no
# display: what it read is in the run's journal, which the end by a signal leaves behind.
mkdir -p "$work/home"
status=0
HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
    QT_QPA_PLATFORM=offscreen timeout 5 kelvaro-tool --simulated delta 2>"$work/window.err" ||
    status=$?
frames=$(cat "$work/home/data/"*/traces/*.ktrace 2>/dev/null | grep -ac '^T,D,' || true)
echo "kelvaro-tool --simulated delta for 5 s: $frames frames in its journal (exit $status)"
if [ "$status" -ne 124 ] || [ "$frames" -eq 0 ]; then
    cat "$work/window.err" >&2
    echo "package-check: the installed window did not read the simulated device" >&2
    exit 1
fi

"${as_root[@]}" apt-get remove -y -qq kelvaro-tool >/dev/null
files_of_system >"$work/after"
if ! diff "$work/before" "$work/after"; then
    echo "package-check: the removal left the files above (> left, < gone)" >&2
    exit 1
fi
echo "removed: nothing left behind"
