#!/usr/bin/env bash
# Builds the libraries that the Windows programs need, from Debian's own source packages, with
# Debian's MinGW-w64 cross compiler: Qt base (the modules and features the tool uses), Qt Charts,
# QtKeychain, libserialport, OpenSSL (for libmosquitto's TLS), libmosquitto and libcurl (TLS
# through Windows' own Schannel). Prints the folder they are installed in as its last line.
#
# libserialport gets one change of ours (scripts/windows/libserialport-aborted-wait.patch): a
# read whose bytes were taken no longer fails because the event wait it runs beside was
# cancelled, which Wine does to every wait on a line without modem status.
#
# The folder is a cache named after the packages' versions and this recipe: it is reused while
# it is whole and rebuilt when a version or the recipe changes. Sources come through apt, whose
# signed indexes vouch for every file; nothing is downloaded from anywhere else.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage="usage: scripts/windows-deps.sh [--print-key]

Builds the Windows libraries from Debian's source packages into a cache folder and prints its
path as the last line. The cache lies in \$KELVARO_CACHE (default ~/.cache/kelvaro).

  --print-key   print the cache folder's name for the current versions and stop
  -h, --help    show this help"

print_key=no
for argument in "$@"; do
    case $argument in
        -h | --help) echo "$usage"; exit 0 ;;
        --print-key) print_key=yes ;;
        *) echo "windows-deps: unknown option \"$argument\"" >&2; echo "$usage" >&2; exit 2 ;;
    esac
done

packages=(qt6-base qt6-charts qtkeychain libserialport openssl mosquitto curl)
cache=${KELVARO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kelvaro}
jobs=$(nproc)
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
mkdir -p "$cache"

# apt with a source list of its own: the system's configuration and indexes stay as they are.
apt_dir="$cache/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
cat >"$apt_dir/sources.list.d/debian-src.sources" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1")
[ "$(id -u)" -eq 0 ] && apt_options+=(-o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" -qq update

# The version apt would fetch of each package: the cache's name depends on them all, on this
# script, on the toolchain file and on the compiler.
source_version() {
    apt-get "${apt_options[@]}" source --print-uris "$1" 2>/dev/null |
        sed -n "s/^'[^']*' $1_\(.*\)\.dsc .*/\1/p"
}
versions=""
for package in "${packages[@]}"; do
    version=$(source_version "$package")
    [ -n "$version" ] || { echo "windows-deps: apt has no source of $package" >&2; exit 1; }
    versions+="$package=$version "
done
recipe=$( (echo "$versions"; cat "${BASH_SOURCE[0]}" "$toolchain" "$root"/scripts/windows/*.patch
    x86_64-w64-mingw32-g++-posix --version | head -n 1) | sha256sum | cut -c1-12)
qt_version=$(source_version qt6-base | sed 's/[+-].*//')
key="windows-$qt_version-$recipe"
prefix="$cache/$key"
if [ "$print_key" = yes ]; then
    echo "$key"
    exit 0
fi
if [ -f "$prefix/.complete" ]; then
    echo "windows-deps: reusing $prefix ($versions)" >&2
    echo "$prefix"
    exit 0
fi

echo "windows-deps: building $versions into $prefix" >&2
work="$cache/work-$key"
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work"

# The toolchain the libraries are built with, and the project after them, with the cache's
# folder searched for the target's packages. Qt keeps its path, so it lives in the cache.
cp "$toolchain" "$prefix/mingw-w64-x86_64.cmake"
cat >>"$prefix/mingw-w64-x86_64.cmake" <<EOF
list(APPEND CMAKE_FIND_ROOT_PATH "$prefix")
EOF
cross_cmake=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake"
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON
    -DCMAKE_EXE_LINKER_FLAGS=)

fetch() {
    (cd "$work" && apt-get "${apt_options[@]}" -qq source "$1" >/dev/null)
    find "$work" -maxdepth 1 -type d -name "$1-*" | head -n 1
}

build_qt_base() {
    local source
    source=$(fetch qt6-base)
    # What the tool uses: Core, Gui, Widgets, Concurrent, Test, the Windows and offscreen
    # platforms and PNG images. Debian's source leaves out the tablet library's header, so
    # tablet events are off; the Windows platform needs OpenGL, which it loads when asked.
    # Qt 6.4 compiles its DirectWrite font database only along with Direct 2D, and the Windows
    # platform then fails to link without both: GDI's font database, Qt's default, serves.
    cmake -S "$source" -B "$work/qtbase" "${cross_cmake[@]}" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF \
        -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_opengl_dynamic=ON \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF \
        -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
        -DFEATURE_system_doubleconversion=OFF >"$work/qtbase-configure.log"
    cmake --build "$work/qtbase" --parallel "$jobs"
    cmake --install "$work/qtbase" >/dev/null
}

build_qt_module() {
    local source
    source=$(fetch "$1")
    "$prefix/bin/qt-cmake" -S "$source" -B "$work/$1" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "${@:2}" >"$work/$1-configure.log"
    cmake --build "$work/$1" --parallel "$jobs"
    cmake --install "$work/$1" >/dev/null
}

build_qtkeychain() {
    local source
    source=$(fetch qtkeychain)
    # Windows' Credential Manager keeps the secrets.
    "$prefix/bin/qt-cmake" -S "$source" -B "$work/qtkeychain" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_WITH_QT6=ON \
        -DBUILD_TRANSLATIONS=OFF -DBUILD_TEST_APPLICATION=OFF -DUSE_CREDENTIAL_STORE=ON \
        >"$work/qtkeychain-configure.log"
    cmake --build "$work/qtkeychain" --parallel "$jobs"
    cmake --install "$work/qtkeychain" >/dev/null
}

build_libserialport() {
    local source
    source=$(fetch libserialport)
    # Debian's patches leave configure older than configure.ac, which would have make run
    # autoconf again: what they change is for Linux alone.
    touch "$source/aclocal.m4" && touch "$source/configure" "$source/Makefile.in" &&
        touch "$source/config.h.in"
    patch -d "$source" -p1 -s <"$root/scripts/windows/libserialport-aborted-wait.patch"
    (cd "$source" && ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" \
        CC=x86_64-w64-mingw32-gcc-posix --disable-static >"$work/libserialport-configure.log" &&
        make -j "$jobs" >/dev/null && make install >/dev/null)
}

build_openssl() {
    local source
    source=$(fetch openssl)
    # The libraries alone: libcrypto and libssl as DLLs.
    (cd "$source" && ./Configure mingw64 --cross-compile-prefix=x86_64-w64-mingw32- \
        --prefix="$prefix" --libdir=lib shared no-tests no-engine no-module \
        >"$work/openssl-configure.log" &&
        make -j "$jobs" build_libs >/dev/null && make install_dev >/dev/null)
}

build_mosquitto() {
    local source
    source=$(fetch mosquitto)
    # The client library alone, its threads from the compiler's own POSIX threads library
    # (the build asks for a pthreads-win32 folder on Windows).
    sed -i 's|C:\\\\pthreads\\\\Pre-built.2\\\\lib\\\\x[0-9]*\\\\pthreadVC2.lib|pthread|;
            s|C:\\\\pthreads\\\\Pre-built.2\\\\include||' "$source/CMakeLists.txt"
    cmake -S "$source" -B "$work/mosquitto" "${cross_cmake[@]}" -DWITH_BROKER=OFF \
        -DWITH_APPS=OFF -DWITH_CLIENTS=OFF -DWITH_PLUGINS=OFF -DDOCUMENTATION=OFF \
        -DWITH_LIB_CPP=OFF -DWITH_CJSON=OFF -DWITH_TLS=ON -DWITH_THREADING=ON \
        -DOPENSSL_ROOT_DIR="$prefix" >"$work/mosquitto-configure.log"
    cmake --build "$work/mosquitto" --parallel "$jobs"
    cmake --install "$work/mosquitto" >/dev/null
    # Its install rules leave out the DLL's import library, which the programs link with.
    cp "$work/mosquitto/lib/libmosquitto.dll.a" "$prefix/lib/"
}

build_curl() {
    local source
    source=$(fetch curl)
    # HTTP(S) alone, TLS through Schannel and the system's certificate store.
    cmake -S "$source" -B "$work/curl" "${cross_cmake[@]}" -DBUILD_CURL_EXE=OFF \
        -DBUILD_TESTING=OFF -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
        -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF \
        -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DENABLE_MANUAL=OFF -DCURL_CA_PATH=none \
        -DCURL_CA_BUNDLE=none >"$work/curl-configure.log"
    cmake --build "$work/curl" --parallel "$jobs"
    cmake --install "$work/curl" >/dev/null
}

timed() {
    local started=$SECONDS
    "$@"
    echo "windows-deps: ${1#build_} built in $((SECONDS - started)) s" >&2
}

timed build_qt_base
timed build_qt_module qt6-charts
timed build_qtkeychain
timed build_libserialport
timed build_openssl
timed build_mosquitto
timed build_curl

echo "$versions" >"$prefix/versions.txt"
touch "$prefix/.complete"
rm -rf "$work"
# Older builds are of versions no longer fetched: only the newest is kept.
find "$cache" -mindepth 1 -maxdepth 1 -type d -name 'windows-*' ! -name "$key" -exec rm -rf {} +
echo "$prefix"
