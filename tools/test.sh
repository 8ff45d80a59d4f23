#!/usr/bin/env bash
# Builds the project once with clang, AddressSanitizer and UndefinedBehaviorSanitizer (libraries
# instrumented for fuzzing too) and runs from that tree the unit tests, the whole-program tests
# and each fuzz target briefly over its seed corpus; builds the threaded tests once more under
# ThreadSanitizer and runs them; builds the whole tree with g++ in Release and runs its unit and
# whole-program tests; checks the formatting of the tracked sources. Warnings are errors in every
# build here (ZEL_WERROR). Prints the wall time of each stage, the total and the count of skipped
# tests. Under CI=true a skipped test fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# Paths below the checkout reach ccache relative to it, so a fresh clone shares the cache of an
# earlier one on the same machine.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
# ccache keeps compilations with the test programs' precompiled headers only with these.
if [ -z "${CCACHE_SLOPPINESS:-}" ]; then
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi

# ---- Stage bookkeeping ---------------------------------------------------------------------

stage_names=()
stage_seconds=()
skipped=0
run_started=$(date +%s)

current_stage=
current_started=0

# Runs a stage (a function of this script) and records its wall time.
stage() {
  current_stage=$1
  shift
  echo "==== $current_stage"
  current_started=$(date +%s)
  "$@"
  stage_names+=("$current_stage")
  stage_seconds+=($(($(date +%s) - current_started)))
  current_stage=
}

print_time() {
  printf '%-30s %4d:%02d\n' "$1" $(($2 / 60)) $(($2 % 60))
}

report() {
  local status=$? i
  stop_display
  echo
  echo "==== Stage times"
  for i in "${!stage_names[@]}"; do
    print_time "${stage_names[i]}" "${stage_seconds[i]}"
  done
  if [ -n "$current_stage" ]; then
    print_time "$current_stage (failed)" $(($(date +%s) - current_started))
  fi
  print_time total $(($(date +%s) - run_started))
  echo "skipped tests: $skipped"
  [ "$status" -eq 0 ] || echo "FAILED (status $status)"
}
trap report EXIT

# Runs ctest with the given arguments and adds the tests it reports as skipped to $skipped.
run_ctest() {
  local log status=0 count
  log=$(mktemp)
  ctest --output-on-failure "$@" 2>&1 | tee "$log" || status=$?
  count=$(grep -c '(Skipped)$' "$log" || true)
  skipped=$((skipped + count))
  rm -f "$log"
  return "$status"
}

# Adds to $skipped the GoogleTest tests that the last ctest run in the build folder $1 reports
# skipped in its test programs' output (one "[  SKIPPED ] Suite.Test (N ms)" line each).
count_gtest_skips() {
  local count
  count=$(grep -cE '^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$' "$1/Testing/Temporary/LastTest.log" ||
    true)
  skipped=$((skipped + ${count:-0}))
}

# One virtual display for every test that draws on one; Xvfb picks a free display number and
# reports it once it takes clients. The whole-program scripts start displays of their own.
# -noreset: the server stays up when its last client leaves; resetting, it refuses the next
# client for a moment, and a test opening a window then fails.
display_pid=
start_display() {
  local number_file number="" i
  number_file=$(mktemp)
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$number_file" 2>/dev/null &
  display_pid=$!
  for ((i = 0; i < 600; ++i)); do
    if [ "$(wc -l <"$number_file")" -ge 1 ]; then
      number=$(head -n 1 "$number_file")
      break
    fi
    kill -0 "$display_pid" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$number_file"
  [ -n "$number" ] || { echo "the virtual display did not start" >&2; return 1; }
  export DISPLAY=":$number"
}
stop_display() {
  [ -z "$display_pid" ] || kill "$display_pid" 2>/dev/null || true
  display_pid=
}

# ---- Stages ---------------------------------------------------------------------------------

# The instrumented tree: clang, ASan + UBSan, coverage for the fuzz targets; the launcher with
# its tests too.
configure() {
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-test" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" \
    -DZEL_BUILD_TESTS=ON -DZEL_SANITIZE=ON -DZEL_BUILD_FUZZ=ON -DZEL_BUILD_LAUNCHER=ON -DZEL_WERROR=ON
}

build() {
  cmake --build "$root/build-test" -j "$jobs"
}

# The unit tests: the shards of each test program (each a process running its share of the
# program's tests) in place of a process per test (label unit-gtest), which would spend most of
# the time starting processes and checking for leaks at their ends; and the unit tests of no test
# program.
unit_tests() {
  run_ctest --test-dir "$root/build-test" -j "$jobs" -L 'unit|shard' -LE unit-gtest
  count_gtest_skips "$root/build-test"
}

e2e_tests() {
  run_ctest --test-dir "$root/build-test" -j "$jobs" -L e2e
}

fuzz_runs() {
  run_ctest --test-dir "$root/build-test" -j "$jobs" -L fuzz
}

# Under ThreadSanitizer only the test sources with threaded tests (tests/CMakeLists.txt), the
# programs that hold them and what those link; and the game with the AI library and its run
# folder, for the whole-program mission run, where Mesa draws on the game thread alone
# (LP_NUM_THREADS=0); the run folder's content comes from the instrumented tree's content builder
# (the content is the same in every tree). ZEL_TSAN_MISSION=0 leaves that part out. The
# suppressions name third-party libraries only. This tree compiles each source on its own (no
# unity build), so a source that leans on a batch mate's includes or names fails here.
tsan_tests() {
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only -O1" -DZEL_BUILD_TESTS=ON -DZEL_TSAN=ON \
    -DZEL_BUILD_LAUNCHER=OFF -DZEL_WERROR=ON -DCMAKE_UNITY_BUILD=OFF -DZEL_CONTENT_BUILDER="$root/build-test/tools/contentbuilder"
  local targets=(zel_tests)
  local threaded='Thread|TacmindLibrary|WaitEvent|MessageQueue|EventQueue|EventPool|GameRun'
  threaded+='|GameClock|NavCallbacks|TextToSpeech|SpeechRecognitionThread'
  if [ "${ZEL_TSAN_MISSION:-1}" = 1 ]; then
    targets+=(zel Tacmind content)
    threaded+='|^e2e\.mission_unattended$'
  fi
  cmake --build "$root/build-tsan" -j "$jobs" --target "${targets[@]}"
  TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tools/tsan-suppressions.txt" LP_NUM_THREADS=0 \
    run_ctest --test-dir "$root/build-tsan" -j "$jobs" -R "$threaded"
}

# The whole tree as a contributor builds it with Debian's default compiler: g++, Release, tests
# and benches on (warnings are errors here too); then its unit tests (as in unit_tests) and
# whole-program tests.
gcc_build() {
  CC=gcc CXX=g++ cmake -S "$root" -B "$root/build-gcc" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZEL_BUILD_TESTS=ON -DZEL_BUILD_BENCH=ON -DZEL_WERROR=ON
  cmake --build "$root/build-gcc" -j "$jobs"
}

gcc_tests() {
  start_display
  run_ctest --test-dir "$root/build-gcc" -j "$jobs" -L 'unit|shard|e2e' -LE unit-gtest
  count_gtest_skips "$root/build-gcc"
  stop_display
}

# Every tracked C++ source as .clang-format wants it.
format_check() {
  git -C "$root" ls-files -z '*.cpp' '*.h' |
    (cd "$root" && xargs -0 clang-format --dry-run --Werror)
}

stage configure configure
stage build build
start_display
stage "unit tests" unit_tests
stage "whole-program tests" e2e_tests
stop_display
stage "fuzz runs" fuzz_runs
stage "ThreadSanitizer tests" tsan_tests
stage "g++ Release build" gcc_build
stage "g++ Release tests" gcc_tests
stage "format check" format_check

if [ "${CI:-}" = true ] && [ "$skipped" -ne 0 ]; then
  echo "FAIL: $skipped tests skipped under CI=true" >&2
  exit 1
fi
