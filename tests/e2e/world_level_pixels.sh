#!/usr/bin/env bash
# Loads a two-room level written through the world model's writers, lights and textures it,
# draws it through its portal with the OpenGL renderer on a virtual display, and checks the
# pixels read back: a lit red wall, and the blue second room seen through the portal.
set -euo pipefail
build=$1
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
# The software GL driver keeps two small blocks from a library it has unloaded by exit, which
# no suppression can name; leaks of the world model are checked by the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
xvfb-run -a "$build/tests/world_tests" --gtest_filter='LevelPixels.*'
