#!/usr/bin/env bash
# Sets up, builds and runs every test: the suite, the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the poll fuzzer for a minute.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fuzz_seconds=${KELVARO_FUZZ_SECONDS:-60}

"$root/scripts/setup.sh"

echo "== build and test"
"$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure -j2)

echo "== build under the sanitizers"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-sanitize" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DKELVARO_SANITIZE=ON -DKELVARO_FUZZ=ON -DKELVARO_BENCH=OFF >/dev/null
cmake --build "$root/build-sanitize"

echo "== fuzz the poll pipeline for ${fuzz_seconds} s"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$root"/fuzz/corpus/* "$corpus"/
"$root/build-sanitize/bin/poll_fuzz" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
    -artifact_prefix="$root/build-sanitize/" "$corpus" 2>&1 | tail -n 12

echo "== test under the sanitizers"
(cd "$root/build-sanitize" && ctest --output-on-failure -j2)
