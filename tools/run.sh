#!/usr/bin/env bash
# Builds the game, the AI library and the content, then starts the game in the run folder
# (build/run/, written by the content builder). Arguments go to the game: a level file name,
# for example TR1.lev; without one it plays default.lev.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build"
cd "$root/build/run"
exec ./zel "$@"
