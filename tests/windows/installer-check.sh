#!/usr/bin/env bash
# The Windows installer as a bench PC meets it, under Wine with a Windows of the check's own on
# a display of its own: installed silently, the installed window started with COM7 (the
# simulator's pseudo-terminal, as Wine maps ports) remembered, which it connects to at the start
# and reads every frame of; the installed kelvaro-cli recording the same line as COM12 and
# publishing it; the tool on its simulated device with no port; then the uninstaller, which
# leaves the user's files. The Windows user's name has letters outside ASCII.
#   tests/windows/installer-check.sh INSTALLER [SCREENSHOT]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
case "${1:-}" in
    -h | --help | "")
        echo "usage: tests/windows/installer-check.sh INSTALLER [SCREENSHOT]"
        echo "Installs INSTALLER under Wine, uses the installed tool against kelvaro-sim and"
        echo "uninstalls it; SCREENSHOT (a .png) keeps a picture of its Data screen."
        [ -n "${1:-}" ]
        exit $?
        ;;
esac
installer=$(realpath "$1")
screenshot=${2:-}
wine=/usr/lib/wine/wine64
sim="$root/build/bin/kelvaro-sim"
# How many frames each run reads before it is stopped, and how long it may take at most: a
# loaded machine takes longer, and no figure here depends on its speed.
frames_read=${KELVARO_WINDOWS_FRAMES:-15}
wait_seconds=300

work=$(mktemp -d)
# Wine names the Windows user after USER: one with letters outside ASCII, whose folders hold the
# journals, the settings and the downloads.
export WINEPREFIX="$work/wine" WINEDEBUG=-all TZ=UTC USER="Élodie Müller"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    "${wine%/*}/wineserver" -k 2>/dev/null || true
    [ -n "${KELVARO_KEEP_CHECK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "installer-check: $*" >&2
    exit 1
}
# A Windows program's own path to a file of this machine (Wine's drive Z: is its root).
windows_path() { echo "Z:${1//\//\\}"; }

# A display of the check's own, and the fonts of a fresh machine alone.
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
sed "s|@KELVARO_FONT_CACHE@|$work/fontconfig|" "$root/tests/ui/fonts-dejavu-only.conf" \
    >"$work/fonts.conf"
export FONTCONFIG_FILE="$work/fonts.conf"

"$wine" wineboot -i >/dev/null 2>&1
"$wine" "$installer" /S
program="$WINEPREFIX/drive_c/Program Files/Kelvaro Tool"
for file in kelvaro-tool.exe kelvaro-cli.exe Uninstall.exe assets/config.json platforms/qwindows.dll; do
    [ -f "$program/$file" ] || fail "the installer did not install $file"
done
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
[ -n "$(find "$menu" -name 'Kelvaro Tool.lnk')" ] || fail "no Start-menu entry \"Kelvaro Tool\""
[ -n "$(find "$menu" -name 'Kelvaro Tool (simulated device).lnk')" ] ||
    fail "no Start-menu entry for the simulated device"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvaro Tool Installation'
"$wine" reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1 ||
    fail "no uninstaller in Apps & features"
echo "installed in C:\\Program Files\\Kelvaro Tool, with its Start-menu entries and uninstaller"

# The device on a pseudo-terminal that Wine knows as COM7, from the start of its server.
"$sim" --pty --link "$work/port" --mode delta --log "$work/sim.log" >/dev/null 2>"$work/sim.err" &
pids+=($!)
for _ in $(seq 100); do [ -e "$work/port" ] && break; sleep 0.1; done
[ -e "$work/port" ] || fail "kelvaro-sim made no port: $(cat "$work/sim.err")"
# The same line is COM12 too, for a name past COM9 ("\\.\COM12" to Windows).
for name in COM7 COM12; do
    "$wine" reg add 'HKLM\Software\Wine\Ports' /v "$name" /t REG_SZ /d "$(readlink "$work/port")" \
        /f >/dev/null 2>&1
done
# The port used last time, and the Data screen, as a restart after a power cut finds them.
settings='HKCU\Software\Kelvaro\Kelvaro Tool'
"$wine" reg add "$settings" /v port /t REG_SZ /d COM7 /f >/dev/null 2>&1
"$wine" reg add "$settings" /v screen /t REG_SZ /d Data /f >/dev/null 2>&1
"${wine%/*}/wineserver" -k 2>/dev/null || true
sleep 1

ports=$("$wine" "$program/kelvaro-cli.exe" ports | tr -d '\r' | tr '\n' ' ')
echo "kelvaro-cli ports: $ports"
[[ "$ports" == *"COM7 COM12 "* ]] || fail "COM7 and COM12 are not listed in their order"

# The window: every frame the simulator sent while it read is in its trace journal.
journals() { find "$WINEPREFIX/drive_c/users" -path '*/traces/*.ktrace' | sort; }
# Waits until a file other than those given holds COUNT frames, or fails with WHAT; prints it.
#   wait_for_frames COUNT WHAT FIND_COMMAND [KNOWN_FILE...]
wait_for_frames() {
    local count=$1 what=$2 list=$3 file
    shift 3
    for _ in $(seq $((wait_seconds * 2))); do
        file=$($list | grep -vxF -e /nonexistent "${@/#/-e}" | tail -n 1 || true)
        if [ -n "$file" ] && [ "$(grep -ac '\(^\|, \)\(T\|ABC\),D,' "$file" || true)" -ge "$count" ]; then
            echo "$file"
            return 0
        fi
        sleep 0.5
    done
    fail "$what: fewer than $count frames in $wait_seconds s: $(cat "$work/tool.log")"
}
read_window() {
    "$wine" "$program/kelvaro-tool.exe" >"$work/tool.log" 2>&1 &
    disown $!
    pids+=($!)
}
read_window
journal=$(wait_for_frames "$frames_read" "the window" journals)
if [ -n "$screenshot" ]; then
    import -display "$display" -window root "$screenshot"
fi
echo "the window's journal: ${journal#"$WINEPREFIX/drive_c/"}"
python3 "$root/tests/windows/frames_kept.py" "$work/sim.log" "$journal" journal ||
    fail "the window lost frames"

# A power cut: the window ends with no chance to close its journal. At the next start it
# connects to COM7 again and reads on while it offers to save the trace the cut left.
"${wine%/*}/wineserver" -k 2>/dev/null || true
read_window
restarted=$(wait_for_frames "$frames_read" "the window restarted" journals "$journal")
python3 "$root/tests/windows/frames_kept.py" "$work/sim.log" "$restarted" journal ||
    fail "the window restarted after a power cut did not read on"
[ -f "$journal" ] || fail "the trace the power cut left is gone before the user answered"
"${wine%/*}/wineserver" -k 2>/dev/null || true

# The installed kelvaro-cli on the same line as COM12, publishing to a Mosquitto and an InfluxDB
# of the check's own as it does on Linux.
. "$root/tests/support/local-servers.sh"
start_mosquitto "$work" || fail "no Mosquitto"
pids+=($mosquitto_pid)
start_influxd "$work" || fail "no InfluxDB"
pids+=($influx_pid)
mqtt_port=$mosquitto_port
influx="http://127.0.0.1:$influx_port"
mosquitto_sub -h 127.0.0.1 -p "$mqtt_port" -t 'kelvaro/#' -v >"$work/mqtt.log" 2>&1 &
subscriber=$!
pids+=($subscriber)
"$wine" "$program/kelvaro-cli.exe" record --port COM12 \
    --csv "$(windows_path "$work/record.csv")" --mqtt "mqtt://127.0.0.1:$mqtt_port" \
    --influx "$influx/write?db=lab" --queue-dir "$(windows_path "$work/queues")" \
    2>"$work/record.err" &
disown $!
pids+=($!)
record_csv() { ls "$work/record.csv" 2>/dev/null || true; }
wait_for_frames "$frames_read" "kelvaro-cli" record_csv >/dev/null
sleep 2  # the last readings' way to the servers
python3 "$root/tests/windows/frames_kept.py" "$work/sim.log" "$work/record.csv" csv ||
    fail "kelvaro-cli lost frames: $(cat "$work/record.err")"
"${wine%/*}/wineserver" -k 2>/dev/null || true
messages=$(grep -c '^kelvaro/' "$work/mqtt.log" || true)
points=$(curl -sf -G "$influx/query" --data-urlencode "db=lab" \
    --data-urlencode "q=SELECT count(*) FROM kelvaro" | grep -o '"values":\[\[[^]]*' || true)
echo "kelvaro-cli published $messages MQTT messages; InfluxDB counts: ${points:-none}"
[ "$messages" -gt 0 ] || fail "nothing reached Mosquitto: $(cat "$work/record.err")"
[ -n "$points" ] || fail "nothing reached InfluxDB: $(cat "$work/record.err")"

# The tool on its simulated device, with no port at all (the traces left are offered meanwhile).
for name in COM7 COM12; do
    "$wine" reg delete 'HKLM\Software\Wine\Ports' /v "$name" /f >/dev/null 2>&1
done
"$wine" "$program/kelvaro-tool.exe" --simulated delta >"$work/simulated.log" 2>&1 &
simulated=$!
disown "$simulated"
pids+=($simulated)
simulated_journal=$(wait_for_frames 5 "the simulated device" journals "$journal" "$restarted")
frames=$(grep -ac '^T,D,' "$simulated_journal" || true)
echo "kelvaro-tool --simulated delta: $frames frames in its journal"
[ "$frames" -gt 0 ] || fail "the simulated device showed nothing: $(cat "$work/simulated.log")"
"${wine%/*}/wineserver" -k 2>/dev/null || true

# The portable zip beside the installer: its folder runs as it is, from anywhere.
portable="${installer%.exe}.zip"
if [ -f "$portable" ]; then
    python3 -m zipfile -e "$portable" "$work/portable"
    folder=$(find "$work/portable" -name kelvaro-tool.exe -printf '%h\n' | head -n 1)
    [ -n "$folder" ] || fail "the zip holds no kelvaro-tool.exe"
    for exe in kelvaro-tool.exe kelvaro-cli.exe; do
        "$wine" "$folder/$exe" --version >"$work/version.txt" 2>&1 ||
            fail "$exe of the zip does not start: $(cat "$work/version.txt")"
    done
    echo "the portable zip runs: $(tr -d '\r' <"$work/version.txt")"
fi

# The uninstaller takes the program and leaves the user's settings and files.
"$wine" "$program/Uninstall.exe" /S
for _ in $(seq 100); do [ -e "$program/kelvaro-tool.exe" ] || break; sleep 0.2; done
[ ! -e "$program/kelvaro-tool.exe" ] || fail "the uninstaller left the program"
[ -z "$(find "$menu" -name 'Kelvaro Tool*.lnk')" ] || fail "the uninstaller left the Start menu"
"$wine" reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstaller left its key"
"$wine" reg query "$settings" /v port >/dev/null 2>&1 || fail "the uninstaller took the settings"
[ -f "$journal" ] || fail "the uninstaller took the user's traces"
echo "uninstalled: the program is gone, the user's settings and traces stay"
