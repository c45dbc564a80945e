#!/usr/bin/env bash
# Sets up, builds the Release type into build-package/ (or takes the programs of a build folder
# already made) and makes the Debian package with CPack; with --install, installs it with apt-get
# (as root, or through sudo). Its last line is the package's path.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
usage="usage: scripts/package.sh [--install] [--from-build DIR]"
install=no
from_build=
while [ $# -gt 0 ]; do
    case $1 in
        --install) install=yes ;;
        --from-build)
            [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
            from_build=$2
            shift
            ;;
        -h | --help)
            echo "$usage"
            echo "Builds build-package/kelvaro-tool_VERSION_ARCH.deb and prints its path; --install"
            echo "installs it too (apt-get remove kelvaro-tool takes it away). --from-build DIR"
            echo "makes it of the programs of a build folder already configured, such as the tested"
            echo "build/, instead of a Release build of its own."
            exit 0
            ;;
        *)
            echo "$usage" >&2
            exit 2
            ;;
    esac
    shift
done
"$root/scripts/setup.sh" >&2
if [ -n "$from_build" ]; then
    out=$(cd "$from_build" && pwd)
else
    out="$root/build-package"
    cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARO_TESTS=OFF \
        -DKELVARO_BENCH=OFF >/dev/null
fi
cmake --build "$out" >&2
rm -f "$out"/kelvaro-tool_*.deb
(cd "$out" && cpack -G DEB >/dev/null)
package=$(ls "$out"/kelvaro-tool_*.deb)
if [ "$install" = yes ]; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "$package" >&2
fi
echo "$package"
