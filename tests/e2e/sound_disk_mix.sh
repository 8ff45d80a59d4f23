#!/usr/bin/env bash
# Runs a demo level of the run folder on SDL's disk audio driver: the game opens the sound
# output from its preferences, plays the CD track the preferences name, and the recorded mix is
# not silent.
source "$(dirname "$0")/lib.bash"
run="$build/run"
[ -x "$run/zel" ] || fail "no run folder with the game at $run (it is built with the game)"
make_work_dir
cp -rs "$run"/. "$work"/
cd "$work"
export TACMIND_START_DELAY_MS=200 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/mix.raw"
start_display
play_frames=60
zel=./zel run_game out.txt TR1.lev
[ -s mix.raw ] || fail "no mix recorded"
# The loudest sample of the recorded 16-bit mix.
peak=$(od -An -v -t d2 -w2 mix.raw | awk '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }')
echo "peak of the recorded mix: $peak"
[ "$peak" -gt 1000 ] || fail "the recorded mix is silent (peak $peak)"
echo "sound disk mix test passed"
