#!/usr/bin/env bash
# Builds the run folder from data/, draws every mission level from its start room's camera with
# the OpenGL renderer on a virtual display, and checks each picture is lit and textured.
set -euo pipefail
build=$1
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ZEL_NO_DIALOGS=1
# The software GL driver keeps two small blocks from a library it has unloaded by exit, which
# no suppression can name; leaks of the builder are checked by the unit tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
xvfb-run -a "$build/tests/tools_tests" --gtest_filter='ContentPixels.*'
