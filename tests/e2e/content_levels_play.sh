#!/usr/bin/env bash
# Runs the game in (a linked copy of) the run folder that the build wrote, once per mission
# level and once on default.lev: each level loads without an error message, frames run and the
# game closes itself cleanly.
set -euo pipefail
build=$(cd "$1" && pwd)
run="$build/run"
if [ ! -x "$run/zel" ]; then
  echo "FAIL: no run folder with the game at $run (it is built with the game)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Links keep the run folder clean of what the runs write (traces, recordings).
cp -rs "$run"/. "$work"/
cd "$work"
export ZEL_NO_DIALOGS=1 LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy TACMIND_START_DELAY_MS=200
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
# Textures registered with the game stay with it for the run; leaks are the unit tests' matter.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

cat >play.sh <<'SH'
#!/usr/bin/env bash
failed=0
for level in TR1 TR2 TR6 L1 L2 L3 L5 L6 L7 L8 Vietnam FPP_main default; do
  status=0
  ZEL_QUIT_AFTER_MS=1500 timeout 120 ./zel "$level.lev" >"out-$level.txt" 2>&1 || status=$?
  frames=$(sed -n 's/^ total frames: \([0-9]*\)$/\1/p' "out-$level.txt" | head -n 1)
  errors=$(grep '^Quarrytide: ' "out-$level.txt" | grep -v '^Quarrytide: Game Stats:$' || true)
  if [ "$status" -ne 0 ] || [ -z "$frames" ] || [ "$frames" -le 0 ] || [ -n "$errors" ]; then
    echo "FAIL: $level.lev (status $status, frames '${frames}')" >&2
    cat "out-$level.txt" >&2
    failed=1
  else
    echo "$level.lev: $frames frames"
  fi
done
exit $failed
SH
timeout 900 xvfb-run -a bash play.sh
echo "every level of the run folder plays"
