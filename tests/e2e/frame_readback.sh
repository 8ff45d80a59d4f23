#!/usr/bin/env bash
# Draws 2D points through the OpenGL renderer on a virtual display and reads them back.
source "$(dirname "$0")/lib.bash"
xvfb-run -a "$build/tests/frame_tests" --gtest_filter='GLReadback.*'
