#!/usr/bin/env bash
# The game given a broken file of its run folder: each row of the table below breaks one file
# in a fresh copy of the run folder, plays L1.lev (without the start screen unless the row puts
# it back) and expects a message line naming the file, a run that goes on until the quit seam
# closes it the way Escape does (exit status 0), within the row's bound, and no sanitizer
# report.
#
# A row: the file | how it is broken (a command run in the working folder, with the helpers
# below) | the text expected (an extended regular expression matched against the game's
# "Quarrytide: " lines) | the bound of the run in seconds.
#
# ZEL_E2E_ROWS=<regex> runs only the rows whose file matches.
source "$(dirname "$0")/lib.bash"
run="$build/run"
[ -x "$run/zel" ] || fail "no run folder with the game at $run (it is built with the game)"

# --- Helpers for the rows: each replaces the link to the run folder's file by a file of its own.
# The file holding exactly the text (printf escapes).
replace() {
  rm -f "$1"
  printf '%b' "$2" >"$1"
}
# The run folder's file with a sed script applied.
edit() {
  rm -f "$1"
  sed "$2" "$run/$1" >"$1"
}
# Bytes that begin with no block type the game knows.
garbage() {
  rm -f "$1"
  yes 'garbage bytes' | head -c 4096 >"$1"
}
# A folder in place of the file.
folder() {
  rm -f "$1"
  mkdir "$1"
}
# The start screen back (the runs go without it).
with_start_screen() {
  rm -f Preferences.ini
  cp "$run/Preferences.ini" Preferences.ini
}

rows=$(
  cat <<'EOF'
L1.RAI | rm -f L1.RAI | Can't open file for input: L1\.RAI | 8
L1.RAI | edit L1.RAI 's/^THISMISSION=.*/THISMISSION=/' | L1\.RAI: \[CurrentMission\] THISMISSION is empty | 8
L1.RAI | edit L1.RAI '/^\[Kessler\]/,/^\[/{/^LOCATION=/d}' | L1\.RAI: no start place for Dana Kessler | 8
L1.RAI | edit L1.RAI '/^\[Kessler\]/,/^\[/s/^CONTROL=0/CONTROL=1/' | L1\.RAI: no character for the player | 12
L1.RAI | edit L1.RAI '/^\[Kessler\]/,/^\[/s/^ZELOBJECT=.*/ZELOBJECT=Ghost/' | Objects\.ini: \[Objects\] has no "Ghost" for Dana Kessler | 8
Objects.ini | rm -f Objects.ini | Can't open file for input: Objects\.ini | 8
Objects.ini | replace Objects.ini '[Objects]\n' | Objects\.ini: \[Objects\] has no "PLAYER" for Dana Kessler | 8
Roster1.ini | edit Roster1.ini '/^\[Dana Kessler\]/,/^\[/s/^Type=.*/Type=laser.rof/' | Dana Kessler can't be created: "laser\.rof" is not a troop description | 8
Player.hud | rm -f Player.hud | Can't open file for input: Player\.hud | 12
Player.hud | replace Player.hud '[Info]\nScaleX=640\n' | Player\.hud: no screen in section \[Player\] | 12
Player.hud | edit Player.hud 's/^ScaleX=.*/ScaleX=1e-30/' | Bad Width [0-9.e+]+ in section \[[A-Za-z0-9]+\] of HUD screen Player\.hud\. | 12
Preferences.ini | edit Preferences.ini 's/^MaxSounds=.*/MaxSounds=2147483647/;s/^StartGameHUD=.*/StartGameHUD=/' | Game Stats:$ | 8
BriefStart1.hud | with_start_screen; garbage Junk.zel; edit BriefStart1.hud 's/^Room=Com-outside\.zel/Room=Junk.zel/' | Junk\.zel: Unknown block ID\. | 8
EOF
)

make_work_dir
start_display
export TACMIND_START_DELAY_MS=300
failures=0
while IFS='|' read -r file break expected bound; do
  file=$(echo "$file" | xargs)
  break=$(echo "$break" | sed 's/^ *//;s/ *$//')
  expected=$(echo "$expected" | sed 's/^ *//;s/ *$//')
  bound=$(echo "$bound" | xargs)
  [ -z "${ZEL_E2E_ROWS:-}" ] || [[ $file =~ $ZEL_E2E_ROWS ]] || continue
  folder_of_row="$work/row"
  rm -rf "$folder_of_row"
  mkdir "$folder_of_row"
  cp -rs "$run"/. "$folder_of_row"/
  (
    cd "$folder_of_row"
    without_start_screen "$run"
    eval "$break"
    start=$(date +%s%N)
    status=0
    ZEL_QUIT_AFTER_MS=$((bound * 1000)) timeout $((bound + 30)) ./zel L1.lev >out.txt 2>&1 ||
      status=$?
    took=$((($(date +%s%N) - start) / 1000000))
    row="$file ($break)"
    problem=""
    if [ "$status" -ne 0 ]; then
      problem="exit status $status"
    elif [ "$took" -gt $(((bound + 15) * 1000)) ]; then
      problem="the run took $took ms, beyond its bound of $bound s"
    elif ! grep -Eq "^Quarrytide: .*$expected" out.txt; then
      problem="no line matching '$expected'"
    elif grep -Eq 'runtime error|AddressSanitizer|LeakSanitizer' out.txt; then
      problem="a sanitizer report"
    fi
    if [ -n "$problem" ]; then
      echo "--- $row: output"
      cat out.txt
      echo "FAIL: $row: $problem"
      exit 1
    fi
    echo "ok: $row: $(grep -Em1 "^Quarrytide: .*$expected" out.txt) ($took ms)"
  ) || failures=$((failures + 1))
done <<<"$rows"
[ "$failures" -eq 0 ] || fail "$failures rows failed"
