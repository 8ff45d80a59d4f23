#!/usr/bin/env bash
# Runs the game program on a virtual display: it starts, runs frames and stops cleanly when it
# closes itself (ZEL_QUIT_AFTER_FRAMES) and when Escape is pressed; a missing level is reported.
source "$(dirname "$0")/lib.bash"
zel="$build/zel"
make_work_dir
cd "$work"
start_display

# 1. Without Preferences.ini and without a level: the error is shown, play starts without a
#    level, frames run, the game closes itself and exits 0.
run_game out1.txt
grep -q "^Quarrytide: Can't open file for input: default.lev$" out1.txt || fail "no level message"
frames=$(frames_of out1.txt)
[ -n "$frames" ] && [ "$frames" -ge "$play_frames" ] || fail "not $play_frames frames: '$frames'"

# 2. With preferences (the 2D display with its HUD cross) and a quoted level name on the
#    command line.
cat >Preferences.ini <<'INI'
[AI]
DLL=Tacmind.dll
[Graphics]
Force640=1
Display2D=1
[Mouse]
MouseClip=1
[Physics]
TimeScale=1.0
INI
run_game out2.txt '"missing level.lev"'
grep -q "Can't open file for input: missing level.lev$" out2.txt || fail "quoted name not used"
frames=$(frames_of out2.txt)
[ -n "$frames" ] && [ "$frames" -gt 0 ] || fail "no frames counted with preferences"

# 3. Escape closes the game. It counts once the game takes keys (after its first frame): it is
#    pressed until the game ends.
if ! command -v xdotool >/dev/null; then
  [ "${CI:-}" != true ] || fail "xdotool is missing (tools/install-deps.sh installs it)"
  echo "no xdotool: the Escape step is left out"
  echo "frame smoke test passed"
  exit 0
fi
"$zel" >out3.txt 2>&1 &
game=$!
seen=
for ((i = 0; i < 240; ++i)); do
  window=$(xdotool search --name Quarrytide 2>/dev/null | head -n 1) || true
  if [ -n "$window" ]; then
    seen=$window
    xdotool windowfocus "$window" 2>/dev/null || true
    xdotool key --window "$window" Escape 2>/dev/null || true
  fi
  sleep 0.5
  kill -0 "$game" 2>/dev/null || break
done
if kill -0 "$game" 2>/dev/null; then
  kill "$game"
  wait "$game" || true
  cat out3.txt
  fail "Escape did not end the game within 120 s; its window: ${seen:-never found}"
fi
status=0
wait "$game" || status=$?
cat out3.txt
[ "$status" -eq 0 ] || fail "Escape did not end the game cleanly (status $status)"
grep -q "^Quarrytide: Game Stats:$" out3.txt || fail "no statistics after Escape"
echo "frame smoke test passed"
