#!/usr/bin/env bash
# Runs the game in (a linked copy of) the run folder that the build wrote on the levels named
# after the build and source folders (ctest gives one level to each test, so that the levels
# play side by side), or on every mission level and default.lev: each level loads without an
# error message, frames run and the game closes itself cleanly.
source "$(dirname "$0")/lib.bash"
run="$build/run"
[ -x "$run/zel" ] || fail "no run folder with the game at $run (it is built with the game)"
make_work_dir
# Links keep the run folder clean of what the runs write (traces, recordings).
cp -rs "$run"/. "$work"/
cd "$work"
without_start_screen "$run"
export TACMIND_START_DELAY_MS=200

start_display
failed=0
levels=("${@:3}")
if [ ${#levels[@]} -eq 0 ]; then
  levels=(TR1 TR2 TR6 L1 L2 L3 L5 L6 L7 L8 Vietnam FPP_main default)
fi
for level in "${levels[@]}"; do
  status=0
  # The game closes itself a few frames into play, that is once the level has loaded.
  ZEL_QUIT_AFTER_FRAMES=$play_frames timeout 120 ./zel "$level.lev" >"out-$level.txt" 2>&1 ||
    status=$?
  frames=$(frames_of "out-$level.txt")
  errors=$(messages_of "out-$level.txt")
  if [ "$status" -ne 0 ] || [ -z "$frames" ] || [ "$frames" -lt "$play_frames" ] ||
    [ -n "$errors" ]; then
    echo "FAIL: $level.lev (status $status, frames '${frames}')" >&2
    cat "out-$level.txt" >&2
    failed=1
  else
    echo "$level.lev: $frames frames"
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "the levels play: ${levels[*]}"
