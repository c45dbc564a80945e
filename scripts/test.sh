#!/usr/bin/env bash
# Sets up, builds and runs every test: the suite, the core's and kelvaro-cli's for Windows under
# Wine, the Debian package (Release) installed, used and removed, the suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the poll and recording fuzzers for a minute
# each.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fuzz_seconds=${KELVARO_FUZZ_SECONDS:-60}

"$root/scripts/setup.sh"

echo "== build and test"
"$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure -j2)

wine=/usr/lib/wine/wine64
if [ -x "$wine" ]; then
    echo "== build for Windows and test under Wine"
    cmake -S "$root" -B "$root/build-windows" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKELVARO_UI=OFF -DKELVARO_BENCH=OFF -DKELVARO_LINUX_CLI="$root/build/bin/kelvaro-cli" >/dev/null
    cmake --build "$root/build-windows"
    # A Windows of its own in the build folder; a zone with summer time for the local time tests.
    (cd "$root/build-windows" && WINEPREFIX="$root/build-windows/wine" WINEDEBUG=-all \
        TZ=Europe/Paris ctest --output-on-failure)
fi

echo "== make the Debian package, install it, use it and remove it"
package=$("$root/scripts/package.sh" | tail -n 1)
"$root/scripts/package-check.sh" "$package"

echo "== build under the sanitizers"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-sanitize" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DKELVARO_SANITIZE=ON -DKELVARO_FUZZ=ON -DKELVARO_BENCH=OFF >/dev/null
cmake --build "$root/build-sanitize"

echo "== fuzz the poll pipeline for ${fuzz_seconds} s"
corpus=$(mktemp -d)
recordings=$(mktemp -d)
trap 'rm -rf "$corpus" "$recordings"' EXIT
cp "$root"/fuzz/corpus/* "$corpus"/
"$root/build-sanitize/bin/poll_fuzz" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
    -artifact_prefix="$root/build-sanitize/" "$corpus" 2>&1 | tail -n 12

# Inputs up to 200 kB reach the line cap and a journal's search past a damaged record; memory
# stays under 1 GB with the sanitizers' own.
echo "== fuzz the recording readers for ${fuzz_seconds} s"
cp "$root"/fuzz/recording-corpus/* "$recordings"/
"$root/build-sanitize/bin/recording_fuzz" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
    -max_len=200000 -rss_limit_mb=1024 -artifact_prefix="$root/build-sanitize/" \
    "$recordings" 2>&1 | tail -n 12

echo "== test under the sanitizers"
(cd "$root/build-sanitize" && ctest --output-on-failure -j2)
