#!/usr/bin/env bash
# Builds the game, the AI library and the content, then starts the game in the run folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build"
cd "$root/build/run" 2>/dev/null || { mkdir -p "$root/build/run" && cd "$root/build/run"; }
exec "$root/build/zel" "$@"
