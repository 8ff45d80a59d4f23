# Sourced by the end-to-end scripts with their arguments (the build folder first): strict mode,
# $build as an absolute path, $e2e_dir (this folder), a headless environment for the game and
# its tests, and helpers.
set -euo pipefail
build=$(cd "$1" && pwd)
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Software GL on the virtual display, no sound device, no dialogs, and no desktop bus (its
# client library keeps allocations past the end of the program).
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ZEL_NO_DIALOGS=1
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Makes a fresh working folder, $work, removed when the script exits.
make_work_dir() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# The frame count of a run's statistics box.
frames_of() {
  sed -n 's/^ total frames: \([0-9]*\)$/\1/p' "$1" | head -n 1
}

# The game's messages in a run's output other than its statistics box and the title line that
# the HUD shows at the start of play (empty when none).
messages_of() {
  grep '^Quarrytide: ' "$1" | grep -v -e '^Quarrytide: Game Stats:$' -e '^Quarrytide: Quarrytide$' ||
    true
}

# Runs the game on the virtual display until it closes itself after $quit_after_ms (5000 by
# default), its output into the file named first and shown; the rest are its arguments. Fails
# unless it exits 0 and shows its statistics.
# The close comes late enough for a slow, busy machine to load the level and finish its loads.
run_game() {
  local out=$1 status=0
  shift
  ZEL_QUIT_AFTER_MS=${quit_after_ms:-5000} timeout 120 xvfb-run -a "$build/zel" "$@" \
    >"$out" 2>&1 || status=$?
  cat "$out"
  [ "$status" -eq 0 ] || fail "${1:-no level}: exit status $status"
  grep -q "^Quarrytide: Game Stats:$" "$out" || fail "${1:-no level}: the game did not end normally"
}
