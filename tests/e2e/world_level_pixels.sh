#!/usr/bin/env bash
# Loads a two-room level written through the world model's writers, lights and textures it,
# draws it through its portal with the OpenGL renderer on a virtual display, and checks the
# pixels read back: a lit red wall, and the blue second room seen through the portal.
source "$(dirname "$0")/lib.bash"
xvfb-run -a "$build/tests/world_tests" --gtest_filter='LevelPixels.*'
