#!/usr/bin/env bash
# Builds the game, the AI library, the launcher and the content, then starts the launcher in the
# run folder (build/run/, written by the content builder). With arguments it starts the game
# there instead, with those arguments: a level file name, for example TR1.lev.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build"
cd "$root/build/run"
if [ $# -eq 0 ]; then
  exec ./launcher
fi
exec ./zel "$@"
