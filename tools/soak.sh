#!/usr/bin/env bash
# The soak: plays every demo mission (or those named) for a stretch of game time at the
# unattended time scale (4) with the AI library, in the sanitizer build, and checks that each run
# ends cleanly: exit 0, the statistics box, no sanitizer report, no exception or error message.
# Once per game minute it samples the game's resident memory (/proc/<pid>/status, VmRSS) and
# the event pool's blocks in use (the game's ZEL_MINUTE_REPORT line), and prints both curves.
#
#   tools/soak.sh [missions...]        e.g. tools/soak.sh L1 TR2; default: every mission
#
# SOAK_BUILD   build folder with the run folder (default build-test, the sanitizer tree)
# SOAK_MINUTES game minutes per mission (default 10)
# SOAK_JOBS    missions played at once (default 3), each on its own virtual display
# SOAK_CPUS    cores the games run on (default 2-7), niced
# SOAK_OUT     folder for each run's output, trace and curve (default: a temporary folder)
#
# Not a CI test: ten game minutes of twelve missions take about half an hour of wall time.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${SOAK_BUILD:-$root/build-test}" && pwd)
run="$build/run"
minutes=${SOAK_MINUTES:-10}
jobs=${SOAK_JOBS:-3}
cpus=${SOAK_CPUS:-2-7}
out=${SOAK_OUT:-$(mktemp -d /tmp/zel-soak-XXXXXX)}
mkdir -p "$out"
[ -x "$run/zel" ] || { echo "no game in $run" >&2; exit 2; }
[ -f "$run/unattended/Preferences.ini" ] || { echo "no unattended preferences in $run" >&2; exit 2; }

if [ $# -eq 0 ]; then
  set -- $(ls "$root"/data/missions/*.RAI | xargs -n 1 basename | sed 's/\.RAI$//')
fi

source "$root/tools/headless.bash"
export TACMIND_START_DELAY_MS=300 TACMIND_TRACE=1 ZEL_MINUTE_REPORT=1

# Plays one mission; writes $out/<mission>.curve ("minute rss_kb pool_blocks" lines) and
# $out/<mission>.result (PASS or FAIL with the reason).
soak_one() {
  local mission=$1 dir="$out/$1" display_pid display_number game status=0
  rm -rf "$dir"
  mkdir -p "$dir/work"
  cp -rs "$run"/. "$dir/work"/
  cd "$dir/work" || return
  rm -f Preferences.ini
  cp "$run/unattended/Preferences.ini" Preferences.ini
  if ! start_virtual_display 2>/dev/null; then
    echo "FAIL the virtual display did not start" >"$out/$mission.result"
    return
  fi
  # A bound on the run: the game time at 4x, twice over, and five minutes for the sanitizer
  # build's loading.
  local bound_ms=$((minutes * 60000 / 4 * 2 + 300000))
  DISPLAY=":$display_number" ZEL_QUIT_AFTER_MS=$bound_ms taskset -c "$cpus" nice -n 10 \
    ./zel "$mission.lev" >"$dir/out.txt" 2>&1 &
  game=$!
  : >"$out/$mission.curve"
  local seen=-1 minute line rss pool
  while kill -0 "$game" 2>/dev/null; do
    line=$(grep '^Quarrytide: game minute [0-9]*: ' "$dir/out.txt" | tail -n 1)
    if [ -n "$line" ]; then
      minute=$(sed 's/^Quarrytide: game minute \([0-9]*\):.*/\1/' <<<"$line")
      if [ "$minute" -gt "$seen" ]; then
        seen=$minute
        rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$game/status" 2>/dev/null)
        pool=$(sed 's/.*blocks in use \([0-9]*\).*/\1/' <<<"$line")
        echo "$minute ${rss:-0} $pool" >>"$out/$mission.curve"
        # Done: the window closes as it does for its close button.
        [ "$minute" -ge "$minutes" ] && kill -TERM "$game" 2>/dev/null
      fi
    fi
    sleep 0.5
  done
  wait "$game" || status=$?
  kill "$display_pid" 2>/dev/null
  wait "$display_pid" 2>/dev/null
  cp aiDEBUG.TXT "$dir/" 2>/dev/null
  local reason=""
  if [ "$seen" -lt "$minutes" ]; then
    reason="played $((seen < 0 ? 0 : seen)) of $minutes game minutes"
  elif [ "$status" -ne 0 ]; then
    reason="exit status $status"
  elif ! grep -q '^Quarrytide: Game Stats:$' "$dir/out.txt"; then
    reason="no statistics box"
  elif grep -q -e 'Sanitizer' -e 'runtime error:' "$dir/out.txt"; then
    reason="a sanitizer report"
  elif grep -qi -e 'exception' -e 'terminate called' "$dir/out.txt"; then
    reason="an exception"
  elif grep '^Quarrytide: ' "$dir/out.txt" | grep -v -e '^Quarrytide: game minute ' \
      -e '^Quarrytide: Game Stats:$' -e '^Quarrytide: Quarrytide$' -e ' says$' | grep -qi error; then
    reason="an error message"
  fi
  if [ -z "$reason" ]; then
    echo "PASS" >"$out/$mission.result"
    rm -rf "$dir/work"
  else
    echo "FAIL $reason" >"$out/$mission.result"
  fi
}

echo "soak: $# missions, $minutes game minutes each, $jobs at a time on cores $cpus; output in $out"
running=0
for mission in "$@"; do
  [ -f "$run/$mission.lev" ] || { echo "FAIL no level $mission.lev" >"$out/$mission.result"; continue; }
  (soak_one "$mission") &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

failed=0
for mission in "$@"; do
  result=$(cat "$out/$mission.result" 2>/dev/null || echo "FAIL no result")
  echo "== $mission: $result"
  if [ -s "$out/$mission.curve" ]; then
    awk '{ m = m sprintf(" %5d", $1); r = r sprintf(" %5.0f", $2 / 1024); p = p sprintf(" %5d", $3) }
         END { print "   game minute   " m; print "   resident MB   " r; print "   pool blocks   " p }' \
      "$out/$mission.curve"
  fi
  [ "${result%% *}" = PASS ] || failed=$((failed + 1))
done
echo "$(($# - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
