#!/usr/bin/env bash
# The game program loads levels written through the world model's writers (a three-room level
# with its object file, and a single room file) and refuses broken files with their texts,
# without crashing.
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZEL_NO_DIALOGS=1 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
# The software GL driver keeps two small blocks from a library it has unloaded by exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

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

# Runs the game on a level; its messages go to the named file.
run() {
  local status=0
  ZEL_QUIT_AFTER_MS=2500 timeout 120 xvfb-run -a "$build/zel" "$1" >"$2" 2>&1 || status=$?
  cat "$2"
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
  grep -q "^Quarrytide: Game Stats:$" "$2" || fail "$1: the game did not end normally"
}

for level in three.lev single.zel; do
  run "$level" "out-$level.txt"
  if grep "^Quarrytide: " "out-$level.txt" | grep -v "Game Stats:" | grep -q .; then
    fail "$level: an error was shown"
  fi
done

# Inline loads upload three 32 x 32 textures.
grep -q "^ Texture Mem at 16bpp 6144$" out-three.lev.txt || fail "textures of the level not loaded"

# With a screen file named like the level, the level loads on the level-load thread and its
# textures reach the game thread as events.
: >three.hud
run three.lev out-threaded.txt
if grep "^Quarrytide: " out-threaded.txt | grep -v "Game Stats:" | grep -q .; then
  fail "threaded load: an error was shown"
fi
grep -q "^ Texture Mem at 16bpp 6144$" out-threaded.txt || fail "threaded load: textures not loaded"
rm three.hud

run truncated.zel out-truncated.txt
grep -q "^Quarrytide: Bad data in truncated.zel: " out-truncated.txt ||
  fail "truncated room file not refused with its text"
run level.txt out-extension.txt
grep -q "^Quarrytide: Unknown file extension.$" out-extension.txt || fail "extension not refused"
rm three.LOB
run three.lev out-nolob.txt
grep -q "^Quarrytide: Can't open file for input: three.LOB$" out-nolob.txt ||
  fail "missing object file not refused"
echo "world level start test passed"
