#!/usr/bin/env bash
# Builds the run folder from data/, draws every mission level from its start room's camera with
# the OpenGL renderer on a virtual display, and checks each picture is lit and textured.
source "$(dirname "$0")/lib.bash"
xvfb-run -a "$build/tests/tools_tests" --gtest_filter='ContentPixels.*'
