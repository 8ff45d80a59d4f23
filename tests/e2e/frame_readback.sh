#!/usr/bin/env bash
# Draws 2D points through the OpenGL renderer on a virtual display and reads them back.
set -euo pipefail
build=$(cd "$1" && pwd)
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
# The software GL driver keeps allocations of its own past the end of the test program; the
# game's own shutdown is leak-checked by frame_smoke.sh.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
xvfb-run -a "$build/tests/frame_tests" --gtest_filter='GLReadback.*'
