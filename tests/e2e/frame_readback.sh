#!/usr/bin/env bash
# Draws 2D points through the OpenGL renderer on a virtual display and reads them back.
set -euo pipefail
build=$(cd "$1" && pwd)
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
xvfb-run -a "$build/tests/frame_tests" --gtest_filter='GLReadback.*'
