#!/usr/bin/env bash
# The game program loads levels written through the world model's writers (a three-room level
# with its object file, and a single room file) and refuses broken files with their texts,
# without crashing.
source "$(dirname "$0")/lib.bash"
make_work_dir

ZEL_WORLD_FIXTURE_DIR="$work" "$build/tests/world_tests" --gtest_filter='FixtureFiles.*' >/dev/null
cd "$work"
cat >Preferences.ini <<'INI'
[Graphics]
Display2D=0
[Physics]
TimeScale=1.0
INI
head -c 300 single.zel >truncated.zel
printf 'not a level' >level.txt

# The fixture folder holds no player description: the levels play without a player, and the
# HUD says so once. Any other message is an error.
level_errors() {
  messages_of "$1" | grep -v "^Quarrytide: Can't open file for input: VXA_NCO.ROF$" || true
}

for level in three.lev single.zel; do
  run_game "out-$level.txt" "$level"
  grep -q "^Quarrytide: Can't open file for input: VXA_NCO.ROF$" "out-$level.txt" ||
    fail "$level: the missing player description was not shown"
  [ -z "$(level_errors "out-$level.txt")" ] || fail "$level: an error was shown"
done

# Inline loads upload three 32 x 32 textures.
grep -q "^ Texture Mem at 16bpp 6144$" out-three.lev.txt || fail "textures of the level not loaded"

# With a screen file named like the level, the level loads on the level-load thread and its
# textures reach the game thread as events. The empty screen file shows nothing and says so.
: >three.hud
run_game out-threaded.txt three.lev
grep -q "^Quarrytide: three.hud: no screen in section \[three\]$" out-threaded.txt ||
  fail "threaded load: the empty screen file was not named"
[ -z "$(level_errors out-threaded.txt | grep -v '^Quarrytide: three.hud: no screen')" ] ||
  fail "threaded load: an error was shown"
grep -q "^ Texture Mem at 16bpp 6144$" out-threaded.txt || fail "threaded load: textures not loaded"
rm three.hud

run_game out-truncated.txt truncated.zel
grep -q "^Quarrytide: Bad data in truncated.zel: " out-truncated.txt ||
  fail "truncated room file not refused with its text"
run_game out-extension.txt level.txt
grep -q "^Quarrytide: Unknown file extension.$" out-extension.txt || fail "extension not refused"
rm three.LOB
run_game out-nolob.txt three.lev
grep -q "^Quarrytide: Can't open file for input: three.LOB$" out-nolob.txt ||
  fail "missing object file not refused"
echo "world level start test passed"
