#!/usr/bin/env bash
# Runs the game program on a virtual display: it starts, runs frames and stops cleanly when it
# closes itself (ZEL_QUIT_AFTER_MS) and when Escape is pressed; a missing level is reported.
source "$(dirname "$0")/lib.bash"
zel="$build/zel"
make_work_dir
cd "$work"
quit_after_ms=5000

# 1. Without Preferences.ini and without a level: the error is shown, frames run, the game
#    closes itself after 5 s and exits 0.
run_game out1.txt
grep -q "^Quarrytide: Can't open file for input: default.lev$" out1.txt || fail "no level message"
frames=$(frames_of out1.txt)
[ -n "$frames" ] && [ "$frames" -gt 0 ] || fail "no frames counted"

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

# 3. Escape closes the game.
if command -v xdotool >/dev/null; then
  cat >escape.sh <<SH
#!/usr/bin/env bash
"$zel" >out3.txt 2>&1 &
pid=\$!
seen=
# Escape counts once the game takes keys (after its first frame): press it until the game ends.
for i in \$(seq 1 120); do
  window=\$(xdotool search --name Quarrytide 2>/dev/null | head -n 1)
  if [ -n "\$window" ]; then
    seen=\$window
    xdotool windowfocus "\$window" 2>/dev/null || true
    xdotool key --window "\$window" Escape 2>/dev/null || true
  fi
  sleep 0.5
  if ! kill -0 \$pid 2>/dev/null; then break; fi
done
if kill -0 \$pid 2>/dev/null; then
  echo "the game did not end; its window: \${seen:-never found}" >&2
  kill \$pid
  exit 1
fi
wait \$pid
SH
  status=0
  timeout 120 xvfb-run -a bash escape.sh || status=$?
  cat out3.txt
  [ "$status" -eq 0 ] || fail "Escape did not end the game cleanly (status $status)"
  grep -q "^Quarrytide: Game Stats:$" out3.txt || fail "no statistics after Escape"
fi
echo "frame smoke test passed"
