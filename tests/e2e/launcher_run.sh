#!/usr/bin/env bash
# The launcher of the run folder on a virtual display: a key leaves the title screen, a press on
# the first demolition mission opens its briefing, RUN stages the mission and starts the real game
# in the launcher's folder (the game closes itself a few frames into play), the launcher comes
# back, and EXIT puts every shipped file back byte for byte, removes what RUN made and writes the
# launcher's settings.
source "$(dirname "$0")/lib.bash"
run="$build/run"
[ -x "$run/launcher" ] || fail "no launcher in the run folder at $run (it is built with the launcher)"
make_work_dir
# Real copies: the launcher rewrites shared files in place.
cp -a "$run"/. "$work"/
cd "$work"
# The game plays without its start screen, whose START button would wait for a click.
without_start_screen "$run"
rm -f run.exe launcher.ini
# The checksum of every file and link of the folder as shipped.
checksums() {
  find . \( -type f -o -type l \) ! -name launcher.ini ! -name launcher-out.txt -print0 |
    sort -z | xargs -0 sha256sum
}
shipped_sums=$(mktemp)
exit_steps+=("rm -f $shipped_sums")
checksums >"$shipped_sums"
export TACMIND_START_DELAY_MS=200 ZEL_QUIT_AFTER_FRAMES=$play_frames QT_QPA_PLATFORM=xcb
start_display

./launcher >launcher-out.txt 2>&1 &
launcher_pid=$!
exit_steps+=("kill $launcher_pid 2>/dev/null")
window=$(timeout 60 xdotool search --sync --name '^Quarrytide launcher$' | head -n 1)
[ -n "$window" ] || fail "the launcher's window did not appear"
[ -x run.exe ] || fail "run.e_ was not copied to run.exe"

# Clicks at a point of the picture surface (2 pixels inside the window).
click() {
  xdotool mousemove --window "$window" $(($1 + 2)) $(($2 + 2)) click 1
  sleep 0.5
}
visible() {
  xdotool search --onlyvisible --name '^Quarrytide launcher$' >/dev/null 2>&1
}

sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" space
sleep 0.5
click 319 230  # mission 4, "Level1: Demolition mission"
cmp -s roster1.ini roster0.ini || cmp -s Roster1.ini roster0.ini || fail "mission 4 did not copy roster0.ini"
click 530 440  # RUN
# The launcher hides its window while the game runs and shows it again when it ends.
for ((i = 0; i < 1200; ++i)); do
  grep -q "^Quarrytide: Game Stats:$" launcher-out.txt && visible && break
  sleep 0.1
done
cat launcher-out.txt
grep -q "^Quarrytide: Game Stats:$" launcher-out.txt || fail "the game did not run to its end"
visible || fail "the launcher's window did not come back"
cmp -s default.lev L1.lev || fail "default.lev is not the staged L1.lev"
grep -q '^Room=Com-outside.zel' BriefStart1.hud || fail "the briefing screen was not staged"

click 300 440  # EXIT
for ((i = 0; i < 100; ++i)); do
  kill -0 "$launcher_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$launcher_pid" 2>/dev/null && fail "EXIT did not close the launcher"
wait "$launcher_pid" || fail "the launcher exited with status $?"
[ ! -e run.exe ] || fail "run.exe, made by the launcher, was not removed at close"
[ ! -e .launcher-staging ] || fail "the launcher's record was left at close"
# Files the game wrote while it ran are its own; every shipped file is as it was.
sha256sum --quiet -c "$shipped_sums" || fail "the folder differs from what was shipped"
[ "$(cat launcher.ini)" = $'[SETTINGS]\nSound=0' ] || fail "launcher.ini: $(cat launcher.ini)"
echo "launcher run test passed"
