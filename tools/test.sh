#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer and runs them, then runs
# each fuzz target briefly over its seed corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

cmake -S "$root" -B "$root/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DZEL_BUILD_TESTS=ON -DZEL_SANITIZE=ON
cmake --build "$root/build-test"
ctest --test-dir "$root/build-test" --output-on-failure -j "$jobs"

# The threaded tests once more under ThreadSanitizer.
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DZEL_BUILD_TESTS=ON -DZEL_TSAN=ON -DZEL_BUILD_LAUNCHER=OFF
cmake --build "$root/build-tsan" --target core_tests ai_tests frame_tests actors_tests Tacmind
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs" \
  -R 'Thread|TacmindLibrary|WaitEvent|MessageQueue|EventQueue|EventPool|GameRun|GameClock|NavCallbacks'

if compgen -G "$root/fuzz/*.cpp" >/dev/null; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_BUILD_FUZZ=ON -DZEL_BUILD_GAME=OFF
  cmake --build "$root/build-fuzz" --target fuzz_all
  ctest --test-dir "$root/build-fuzz" --output-on-failure -j "$jobs"
fi
