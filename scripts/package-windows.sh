#!/usr/bin/env bash
# Builds the Windows programs into build-windows/ with the libraries of scripts/windows-deps.sh
# and makes their installer and a portable zip with CPack. Its last line is the installer's path.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
case "${1:-}" in
    "") ;;
    -h | --help)
        echo "usage: scripts/package-windows.sh"
        echo "Builds build-windows/kelvaro-tool-VERSION-win64.exe (the installer) and"
        echo "build-windows/kelvaro-tool-VERSION-win64.zip (the folder to run from anywhere), and"
        echo "prints the installer's path."
        exit 0
        ;;
    *)
        echo "usage: scripts/package-windows.sh" >&2
        exit 2
        ;;
esac
"$root/scripts/setup.sh" >&2
deps=$("$root/scripts/windows-deps.sh" | tail -n 1)
out="$root/build-windows"
"$root/scripts/windows-configure.sh" "$deps" "$out" >&2
cmake --build "$out" --target kelvaro-tool kelvaro-cli >&2
rm -f "$out"/kelvaro-tool-*-win64.exe "$out"/kelvaro-tool-*-win64.zip
(cd "$out" && cpack -G "NSIS;ZIP" >&2)
ls "$out"/kelvaro-tool-*-win64.exe
