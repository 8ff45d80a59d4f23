#!/usr/bin/env bash
# Starts the game on a level of the run folder, the way the README's first command does, and
# reads its window back from the virtual display's frame buffer: the window must show a lit,
# textured view of the level (many colours, mostly not black), seen from the player's character.
source "$(dirname "$0")/lib.bash"
run="$build/run"
[ -x "$run/zel" ] || fail "no run folder with the game at $run (it is built with the game)"
make_work_dir
cp -rs "$run"/. "$work"/
cd "$work"
without_start_screen "$run"
mkdir fb

# The display keeps its screen as a file in fb/ (XWD form).
start_display -screen 0 800x600x24 -fbdir "$work/fb"
screen=fb/Xvfb_screen0
# Field n (0-based) of the XWD header: big-endian 32-bit words.
header_field() {
  od -An -tu4 --endian=big -j $(($1 * 4)) -N 4 "$screen" | tr -d ' '
}
# Distinct colours and black samples over every 8th row and column of the game window, which
# sits at (50, 50) with 640 x 480 pixels.
window_colours() {
  local offset bpl
  offset=$(($(header_field 0) + $(header_field 19) * 12))
  bpl=$(header_field 12)
  # One line per screen row; words are pixels 0x00RRGGBB.
  od -An -tx4 -v -w"$bpl" -j "$offset" "$screen" |
    awk 'NR > 50 && NR <= 530 && (NR - 51) % 8 == 0 {
           for (x = 51; x <= 690; x += 8) print substr($x, 3) }' |
    sort | uniq -c | sort -rn >colours.txt
  distinct=$(wc -l <colours.txt)
  black=$(awk '$2 == "000000" { print $1 }' colours.txt)
  total=$(awk '{ s += $1 } END { print s + 0 }' colours.txt)
}

# The game runs until Escape (below) ends it; the checks poll, for as long as a slow machine
# needs to load and light the level.
./zel L1.lev >game.txt 2>&1 &
game=$!
exit_steps+=("kill $game 2>/dev/null")
seen=0
for ((i = 0; i < 240; ++i)); do
  sleep 0.5
  window_colours
  if [ "$distinct" -ge 16 ] && [ $((${black:-0} * 2)) -lt "$total" ]; then
    seen=1
    break
  fi
done
echo "window: $distinct colours, ${black:-0} of $total samples black"
head -n 5 colours.txt
# The ScreenShot key (F4) writes the drawn frame as ZelScr1.tga: a 640 x 480 picture.
window=$(xdotool search --name Quarrytide 2>/dev/null | head -n 1) || true
[ -n "$window" ] || fail "no game window on the display"
shot=0
for ((i = 0; i < 20 && shot == 0; ++i)); do
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key --window "$window" F4 2>/dev/null || true
  sleep 0.5
  [ -s ZelScr1.tga ] && shot=1
done
for ((i = 0; i < 120; ++i)); do
  kill -0 "$game" 2>/dev/null || break
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key --window "$window" Escape 2>/dev/null || true
  sleep 0.5
done
kill "$game" 2>/dev/null || true
status=0
wait "$game" || status=$?
cat game.txt
[ "$seen" -eq 1 ] || fail "the game window never showed a lit, textured level"
[ "$shot" -eq 1 ] || fail "the ScreenShot key wrote no ZelScr1.tga"
size=$(od -An -tu2 --endian=little -j 12 -N 4 ZelScr1.tga | tr -s ' ')
[ "$size" = " 640 480" ] || fail "the screenshot is not 640 x 480: '$size'"
[ "$status" -eq 0 ] || fail "the game ended with status $status"
[ -z "$(messages_of game.txt)" ] || fail "the game showed error messages"
echo "the game window shows the level"
