#!/usr/bin/env bash
# The AI library declines to start without its response file "AI.rsp": the game says so once on
# the HUD and plays the level without AI.
source "$(dirname "$0")/lib.bash"
run="$build/run"
[ -x "$run/zel" ] || fail "no run folder with the game at $run (it is built with the game)"
make_work_dir
cp -rs "$run"/. "$work"/
cd "$work"
without_start_screen "$run"
rm -f AI.rsp ai.rsp
run_game out.txt L1.lev
note="^Quarrytide: The AI library did not start: playing without AI.$"
[ "$(grep -c "$note" out.txt)" -eq 1 ] || fail "the refusal of the AI library was not shown once"
frames=$(frames_of out.txt)
[ -n "$frames" ] && [ "$frames" -ge "$play_frames" ] || fail "no play without AI: '$frames'"
echo "played $frames frames without AI"
