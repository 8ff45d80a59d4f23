#!/usr/bin/env bash
# Draws a frame of the display's 3D view on a virtual display: the level seen from a player's
# eyes, red walls around and the blue second room through the portal.
source "$(dirname "$0")/lib.bash"
xvfb-run -a "$build/tests/actors_tests" --gtest_filter='PlayerViewPixels.*'
