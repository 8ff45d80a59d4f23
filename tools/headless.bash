# Sourced by the scripts that run the game without a screen of their own (the whole-program
# tests, the soak, the demo missions, the stress benchmark): the game's headless environment
# and a virtual display of the script's own.

# Software GL on the virtual display, no sound device, no dialogs, and no desktop bus (its
# client library keeps allocations past the end of the program).
export LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ZEL_NO_DIALOGS=1
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent

# start_virtual_display [Xvfb arguments]: starts Xvfb (default: one 1024 x 768 screen of 24
# bits) and sets display_pid and display_number. Xvfb chooses a free display number itself and
# reports it once it takes clients, so scripts running at the same time never race for a
# number. Returns 1, with Xvfb's own output on stderr, when no number came within 30 s; the
# caller stops the display (kill "$display_pid") when done. The server does not reset when its
# last client leaves (-noreset): resetting, it would refuse the next client for a moment.
start_virtual_display() {
  local number_file i
  number_file=$(mktemp)
  [ $# -gt 0 ] || set -- -screen 0 1024x768x24
  Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3>"$number_file" 2>"$number_file.log" &
  display_pid=$!
  display_number=
  for ((i = 0; i < 600; ++i)); do
    # The number is whole once its line ends.
    if [ "$(wc -l <"$number_file")" -ge 1 ]; then
      display_number=$(head -n 1 "$number_file")
      break
    fi
    kill -0 "$display_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$display_number" ]; then
    cat "$number_file.log" >&2
    echo "the virtual display did not start" >&2
    kill "$display_pid" 2>/dev/null
  fi
  rm -f "$number_file" "$number_file.log"
  [ -n "$display_number" ]
}
