#!/usr/bin/env bash
# The game and the AI library of the run folder talk through the AI link: with ViewAlways set
# the game makes the default player and announces it, the mission start and the start of play
# reach the library, and the run ends cleanly. With ViewAlways off and the library bound, no
# player is made. The library's trace (debug builds) shows what it received.
source "$(dirname "$0")/lib.bash"
run="$build/run"
[ -x "$run/zel" ] || fail "no run folder with the game at $run (it is built with the game)"
make_work_dir
cp -rs "$run"/. "$work"/
cd "$work"
export TACMIND_START_DELAY_MS=200 TACMIND_TRACE=1
# The library does not start without its response file; an empty one will do.
[ -e AI.rsp ] || : >AI.rsp
# Without the mission files the library sets up no mission (and says so) and creates no NPCs of
# its own, so that what the game announces is counted alone.
rm -f ./*.RAI ./*.rai

# Writes Preferences.ini as a file of its own with ViewAlways set to $1 and no start screen.
set_view_always() {
  sed -e "s/^ViewAlways=.*/ViewAlways=$1/" -e "s/^StartGameHUD=.*/StartGameHUD=/" \
    "$run/Preferences.ini" >Preferences.ini.new
  rm -f Preferences.ini
  mv Preferences.ini.new Preferences.ini
}

# Runs the run folder's game on a level until it closes itself a few frames into play (the
# mission start and the start of play reach the library before), and keeps the library's trace
# of the run as trace-$1.txt.
play() {
  rm -f aiDEBUG.TXT
  zel=./zel run_game "out-$1.txt" L1.lev
  # The missing mission file is reported, as it must be; nothing else is.
  [ -z "$(messages_of "out-$1.txt" | grep -vx "Quarrytide: Can't open file for input: L1.RAI")" ] ||
    fail "$1: an error was shown"
  if [ -f aiDEBUG.TXT ]; then mv aiDEBUG.TXT "trace-$1.txt"; fi
}

received() {
  grep -c "msg=$2 received from game engine" "trace-$1.txt" || true
}

set_view_always 1
play view
set_view_always 0
play noview

if [ ! -f trace-view.txt ]; then
  echo "the library writes no trace in this build: only clean runs checked"
  echo "AI link test passed"
  exit 0
fi
[ "$(received view NPC_MISSION_START)" -eq 1 ] || fail "the mission start did not reach the library"
[ "$(received view NPC_TIME_TOGGLE)" -ge 1 ] || fail "the start of play did not reach the library"
# The level's objects (its target crates) announce themselves in both runs; only the run with
# ViewAlways adds the default player.
objects=$(sed -n 's/^ObjCount=\([0-9]*\).*/\1/p' L1.LOB | awk '{n += $1} END {print n + 0}')
[ "$(($(received view NPC_CREATE) - $(received noview NPC_CREATE)))" -eq 1 ] ||
  fail "the default player was not announced once"
[ "$(received noview NPC_MISSION_START)" -eq 1 ] || fail "no mission start without ViewAlways"
[ "$(received noview NPC_CREATE)" -ge "$objects" ] || fail "the level's objects were not announced"
echo "AI link test passed"
