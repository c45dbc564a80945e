#!/usr/bin/env bash
# Sets up, builds and runs the tool's main job on a capture shipped with it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
"$root/build/bin/kelvaro-cli" decode "$root/samples/star-frame.txt" "$root/samples/delta-frame-cut-next.txt"
