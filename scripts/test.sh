#!/usr/bin/env bash
# Sets up, builds and runs every test: the suite; the Windows libraries built from Debian's
# sources, every program for Windows with the core's, kelvaro-cli's and the window's tests under
# Wine, and the Windows installer installed, used and removed under Wine; the Debian package of
# the tested build installed, used and removed; the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the poll and recording fuzzers for a minute each.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fuzz_seconds=${KELVARO_FUZZ_SECONDS:-60}

"$root/scripts/setup.sh"

# The Windows libraries take long to build the first time (then they are reused): they are built
# beside the Linux stages, which leave cores idle while their tests wait on the devices they
# simulate and while the fuzzers run on one core, at a lower priority; the Windows stage comes
# last and waits for them.
wine=/usr/lib/wine/wine64
deps_job=
if [ -x "$wine" ]; then
    mkdir -p "$root/build"
    # A process group of its own, to stop it whole; the same session, where its lower priority
    # holds (the kernel shares the processor between sessions first).
    set -m
    nice -n 10 "$root/scripts/windows-deps.sh" >"$root/build/windows-deps.log" 2>&1 &
    deps_job=$!
    set +m
fi
corpus=
recordings=
finish() {
    [ -z "$deps_job" ] || kill -- "-$deps_job" 2>/dev/null || true
    rm -rf "$corpus" "$recordings"
}
trap finish EXIT

echo "== build and test"
"$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure -j2)

echo "== make the Debian package of the tested build, install it, use it and remove it"
package=$("$root/scripts/package.sh" --from-build "$root/build" | tail -n 1)
"$root/scripts/package-check.sh" "$package"

echo "== build under the sanitizers"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-sanitize" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DKELVARO_SANITIZE=ON -DKELVARO_FUZZ=ON -DKELVARO_BENCH=OFF >/dev/null
cmake --build "$root/build-sanitize"

echo "== fuzz the poll pipeline for ${fuzz_seconds} s"
corpus=$(mktemp -d)
recordings=$(mktemp -d)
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

if [ -n "$deps_job" ]; then
    echo "== build the Windows libraries from Debian's sources"
    status=0
    wait "$deps_job" || status=$?
    deps_job=
    grep '^windows-deps:' "$root/build/windows-deps.log" || true
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$root/build/windows-deps.log"
        exit "$status"
    fi
    deps=$(tail -n 1 "$root/build/windows-deps.log")

    echo "== build for Windows and test under Wine"
    "$root/scripts/windows-configure.sh" "$deps" "$root/build-windows"
    cmake --build "$root/build-windows"
    # A Windows of its own in the build folder; a zone with summer time for the local time tests.
    # The window's tests share that Windows' registry, and run one at a time.
    (cd "$root/build-windows" && WINEPREFIX="$root/build-windows/wine" WINEDEBUG=-all \
        TZ=Europe/Paris ctest --output-on-failure)

    echo "== make the Windows installer, install it under Wine, use it and remove it"
    installer=$("$root/scripts/package-windows.sh" | tail -n 1)
    "$root/tests/windows/installer-check.sh" "$installer" "$root/build-windows/installed-window.png"
fi
