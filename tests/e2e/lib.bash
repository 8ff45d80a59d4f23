# Sourced by the end-to-end scripts with their arguments (the build folder first): strict mode,
# $build as an absolute path, $e2e_dir (this folder), a headless environment for the game and
# its tests, and helpers.
set -euo pipefail
build=$(cd "$1" && pwd)
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$e2e_dir/../../tools/headless.bash"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Steps run when the script exits, last registered first.
exit_steps=()
run_exit_steps() {
  local i
  for ((i = ${#exit_steps[@]} - 1; i >= 0; --i)); do
    eval "${exit_steps[i]}" || true
  done
}
trap run_exit_steps EXIT

# Makes a fresh working folder, $work, removed when the script exits.
make_work_dir() {
  work=$(mktemp -d)
  exit_steps+=('rm -rf "$work"')
}

# Starts a virtual display of the script's own (see start_virtual_display) and exports DISPLAY;
# it stops when the script exits. Arguments go to Xvfb (default: one 1280 x 1024 screen of 24
# bits).
start_display() {
  if [ $# -eq 0 ]; then
    set -- -screen 0 1280x1024x24
  fi
  start_virtual_display "$@" || fail "the virtual display did not start"
  exit_steps+=("stop_display $display_pid")
  export DISPLAY=":$display_number"
}

stop_display() {
  kill "$1" 2>/dev/null && wait "$1" 2>/dev/null
}

# Test runs start play without the start screen (whose START button waits for a click): the
# working folder's Preferences.ini becomes a copy of the one in folder $1 without StartGameHUD.
without_start_screen() {
  sed 's/^StartGameHUD=.*/StartGameHUD=/' "$1/Preferences.ini" >Preferences.ini.new
  rm -f Preferences.ini
  mv Preferences.ini.new Preferences.ini
}

# The frame count of a run's statistics box.
frames_of() {
  sed -n 's/^ total frames: \([0-9]*\)$/\1/p' "$1" | head -n 1
}

# The game's messages in a run's output other than its statistics box and the title line that
# the HUD shows at the start of play (empty when none).
messages_of() {
  # NPC talk ("  <name> says" and the line spoken) is play, not a report.
  grep '^Quarrytide: ' "$1" |
    awk '/^Quarrytide:   .* says$/ { skip = 1; next } skip { skip = 0; next } { print }' |
    grep -v -e '^Quarrytide: Game Stats:$' -e '^Quarrytide: Quarrytide$' |
    # The speech recogniser's own status lines (the shipped preferences name a grammar).
    grep -v -e '^Quarrytide: Speech grammar [a-z0-9_]* loaded\.$' \
      -e '^Quarrytide: Connected to engine\.$' |
    # A response of the AI library (AI.rsp in the working folder) shown alone is talk too.
    while IFS= read -r line; do
      [ -f AI.rsp ] && grep -qxF "DISPLAYRESPONSE=${line#Quarrytide: }" AI.rsp || echo "$line"
    done || true
}

# The frames the game draws in play before it closes itself (ZEL_QUIT_AFTER_FRAMES): play starts
# once the level is loaded, so the loads have finished by then, however slow the machine.
play_frames=10

# Runs the game program ($zel, else the build's) on the script's own display until it closes
# itself after $play_frames frames of play, its output into the file named first and shown; the
# rest are its arguments. Fails unless it exits 0 and shows its statistics; a run that never reaches
# play is stopped after 120 s and fails.
run_game() {
  local out=$1 status=0
  shift
  [ -n "${display_pid:-}" ] || start_display
  ZEL_QUIT_AFTER_FRAMES=$play_frames timeout 120 "${zel:-$build/zel}" "$@" >"$out" 2>&1 ||
    status=$?
  cat "$out"
  [ "$status" -ne 124 ] || fail "${1:-no level}: the game did not close itself within 120 s"
  [ "$status" -eq 0 ] || fail "${1:-no level}: exit status $status"
  grep -q "^Quarrytide: Game Stats:$" "$out" || fail "${1:-no level}: the game did not end normally"
}

# Whether the TGA file $1 holds as many bytes as its header promises (a screenshot written whole).
tga_complete() {
  [ -s "$1" ] || return 1
  local id_length width height bits
  read -r id_length < <(od -An -tu1 -j 0 -N 1 "$1")
  read -r width height < <(od -An -tu2 -j 12 -N 4 --endian=little "$1")
  read -r bits < <(od -An -tu1 -j 16 -N 1 "$1")
  [ "$(stat -c %s "$1")" -ge $((18 + id_length + width * height * bits / 8)) ]
}

# Presses the ScreenShot key (F4) in the game's window $2 and waits (bounded) until the picture $1
# is written whole; a busy machine may take seconds to draw the frame. The key is pressed again
# only when nothing came; fails at once when the game $3 has ended.
take_screenshot() {
  local file=$1 window=$2 game=$3 i k
  for ((k = 0; k < 3; ++k)); do
    xdotool windowfocus "$window" 2>/dev/null || true
    xdotool key --window "$window" F4 2>/dev/null || true
    for ((i = 0; i < 200; ++i)); do
      tga_complete "$file" && return 0
      kill -0 "$game" 2>/dev/null || return 1
      sleep 0.1
    done
  done
  return 1
}
