#!/usr/bin/env bash
# Configures a Windows build of the project with the libraries that scripts/windows-deps.sh
# built: scripts/windows-configure.sh DEPS BUILD [cmake options]. Optimised as on Linux, without
# the debugging symbols, which a third of the build's time went to and the installer strips:
# -DCMAKE_BUILD_TYPE=RelWithDebInfo brings them back.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
usage="usage: scripts/windows-configure.sh DEPS BUILD [cmake options]
Configures BUILD for 64-bit Windows with the libraries in DEPS (the folder that
scripts/windows-deps.sh prints), Linux's Qt tools and the MinGW-w64 compiler."
case "${1:-}" in
    -h | --help) echo "$usage"; exit 0 ;;
esac
if [ $# -lt 2 ]; then
    echo "$usage" >&2
    exit 2
fi
deps=$1 out=$2
shift 2
# A build configured with other libraries (or none) starts again: its toolchain is read once.
toolchain="$deps/mingw-w64-x86_64.cmake"
if [ -f "$out/CMakeCache.txt" ] &&
    ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$out/CMakeCache.txt"; then
    rm -rf "$out/CMakeCache.txt" "$out/CMakeFiles"
fi
# The Linux kelvaro-cli, which the Windows one's output is compared with, when it is built.
linux_cli=()
[ -x "$root/build/bin/kelvaro-cli" ] && linux_cli=(-DKELVARO_LINUX_CLI="$root/build/bin/kelvaro-cli")
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DKELVARO_WINDOWS_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release -DKELVARO_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
    "${linux_cli[@]}" "$@" >/dev/null
