#!/usr/bin/env bash
# Sets up, builds the Release type into build-package/ and makes the Debian package with CPack;
# with --install, installs it with apt-get (as root, or through sudo). Its last line is the
# package's path.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
case "${1:-}" in
    "" | --install) ;;
    -h | --help)
        echo "usage: scripts/package.sh [--install]"
        echo "Builds build-package/kelvaro-tool_VERSION_ARCH.deb and prints its path; --install"
        echo "installs it too (apt-get remove kelvaro-tool takes it away)."
        exit 0
        ;;
    *)
        echo "usage: scripts/package.sh [--install]" >&2
        exit 2
        ;;
esac
"$root/scripts/setup.sh" >&2
out="$root/build-package"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARO_TESTS=OFF \
    -DKELVARO_BENCH=OFF >/dev/null
cmake --build "$out" >&2
rm -f "$out"/kelvaro-tool_*.deb
(cd "$out" && cpack -G DEB >/dev/null)
package=$(ls "$out"/kelvaro-tool_*.deb)
if [ "${1:-}" = --install ]; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "$package" >&2
fi
echo "$package"
