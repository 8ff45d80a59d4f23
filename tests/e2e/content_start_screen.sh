#!/usr/bin/env bash
# The run folder's start screen: a level loads behind "BriefStart1.hud" and play waits for its
# START button; a click on the button starts play, which runs until the game closes itself.
# Then the level menu "LevelMenu.hud" as GameListHUD: a click on a level's box plays that level.
source "$(dirname "$0")/lib.bash"
run="$build/run"
[ -x "$run/zel" ] || fail "no run folder with the game at $run (it is built with the game)"
grep -q '^StartGameHUD=BriefStart1.hud' "$run/Preferences.ini" ||
  fail "the run folder's Preferences.ini names no start screen"
make_work_dir
cp -rs "$run"/. "$work"/
cd "$work"
export TACMIND_START_DELAY_MS=200
start_display -screen 0 800x600x24

ZEL_QUIT_AFTER_FRAMES=$play_frames ./zel L1.lev >game.txt 2>&1 &
game=$!
exit_steps+=("kill $game 2>/dev/null")
window=
for ((i = 0; i < 120; ++i)); do
  sleep 0.5
  window=$(xdotool search --name Quarrytide 2>/dev/null | head -n 1) || true
  [ -z "$window" ] || break
done
[ -n "$window" ] || fail "no game window on the display"
# Long enough for the load: without a click, play never starts and the game stays open.
sleep 8
kill -0 "$game" 2>/dev/null || {
  cat game.txt
  fail "the game ended before START was pressed"
}
grep -q "^Quarrytide: Game Stats:$" game.txt && fail "play ran without START"
# START lies at (260..380, 20..60) of the 640 x 480 window, y up: (320, 440) from the top.
for ((i = 0; i < 240; ++i)); do
  kill -0 "$game" 2>/dev/null || break
  xdotool mousemove --window "$window" 320 440 click 1 2>/dev/null || true
  sleep 0.5
done
status=0
wait "$game" || status=$?
cat game.txt
[ "$status" -eq 0 ] || fail "exit status $status"
frames=$(frames_of game.txt)
[ -n "$frames" ] && [ "$frames" -ge "$play_frames" ] || fail "no play after START: '$frames'"
errors=$(messages_of game.txt)
[ -z "$errors" ] || fail "the game reported: $errors"
echo "START began play: $frames frames"

# Clicks at (x, y) from the window's top left until the game ends; its status into $status.
click_until_end() {
  status=0
  for ((i = 0; i < 240; ++i)); do
    kill -0 "$game" 2>/dev/null || break
    xdotool mousemove --window "$window" "$1" "$2" click 1 2>/dev/null || true
    sleep 0.5
  done
  wait "$game" || status=$?
}

sed -e 's/^StartGameHUD=.*/StartGameHUD=/' -e 's/^GameListHUD=.*/GameListHUD=LevelMenu.hud/' \
  "$run/Preferences.ini" >Preferences.ini.new
rm -f Preferences.ini
mv Preferences.ini.new Preferences.ini
ZEL_QUIT_AFTER_FRAMES=$play_frames ./zel >menu.txt 2>&1 &
game=$!
exit_steps+=("kill $game 2>/dev/null")
window=
for ((i = 0; i < 120; ++i)); do
  sleep 0.5
  window=$(xdotool search --name Quarrytide 2>/dev/null | head -n 1) || true
  [ -z "$window" ] || break
done
[ -n "$window" ] || fail "no game window for the level menu"
# The first level's box lies at (80..300, 380..416), y up: (190, 82) from the top.
click_until_end 190 82
cat menu.txt
[ "$status" -eq 0 ] || fail "level menu: exit status $status"
frames=$(frames_of menu.txt)
[ -n "$frames" ] && [ "$frames" -ge "$play_frames" ] || fail "no play from the menu: '$frames'"
errors=$(messages_of menu.txt)
[ -z "$errors" ] || fail "the game reported from the menu: $errors"
echo "the level menu began play: $frames frames"
