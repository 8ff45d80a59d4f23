#!/usr/bin/env bash
# The 500-soldier benchmark: plays the generated stress mission (Stress.lev: 500 NPCs in 20
# rooms) with the AI library at real time (TimeScale 1) on the software renderer under Xvfb, and
# reports over a stretch of play the AI thread's CPU share (its utime + stime in
# /proc/<pid>/task/<tid>/stat; the thread is named "tacmind") and the game's frame rate (frames
# of play from the game's ZEL_MINUTE_REPORT lines). Goals: the AI thread below one core, the
# frame rate above 30.
#
#   bench/stress_mission.sh [build folder]    default: build (tools/run.sh's optimised tree)
#
# STRESS_MINUTES  game minutes measured (default 2), after the first minute of play (the AI
#                 creates the 500 NPCs then)
# STRESS_CPUS     cores the game may run on (default: all)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
run="$build/run"
minutes=${STRESS_MINUTES:-2}
cpus=${STRESS_CPUS:-0-$(($(nproc) - 1))}
[ -f "$run/Stress.lev" ] || { echo "no stress mission in $run" >&2; exit 2; }

work=$(mktemp -d)
display_pid=
game=
cleanup() {
  [ -z "$game" ] || kill "$game" 2>/dev/null
  [ -z "$display_pid" ] || kill "$display_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp -rs "$run"/. "$work"/
cd "$work" || exit 2
rm -f Preferences.ini Roster2.ini
cp "$run/stress/Preferences.ini" Preferences.ini
cp "$run/stress/Roster2.ini" Roster2.ini

source "$root/tools/headless.bash"
export TACMIND_START_DELAY_MS=300 ZEL_MINUTE_REPORT=1
start_virtual_display || exit 2

last=$((minutes + 1))
DISPLAY=":$display_number" ZEL_QUIT_AFTER_MS=$(((last + 3) * 60000)) taskset -c "$cpus" \
  ./zel Stress.lev >out.txt 2>&1 &
game=$!

ticks=$(getconf CLK_TCK)
# utime + stime of a thread, in clock ticks (fields 14 and 15 after the name in parentheses).
cpu_of() {
  sed 's/^.*) //' "/proc/$game/task/$1/stat" 2>/dev/null | awk '{ print $12 + $13 }'
}
ai_thread() {
  grep -lx tacmind /proc/$game/task/*/comm 2>/dev/null | head -n 1 | cut -d/ -f5
}
line_of() {
  grep "^Quarrytide: game minute $1: " out.txt | head -n 1
}
frames_in() {
  sed 's/.*frames of play \([0-9]*\).*/\1/' <<<"$1"
}

declare -A start_cpu
start_line="" end_line="" start_time="" end_time="" tid=""
while kill -0 "$game" 2>/dev/null; do
  if [ -z "$start_line" ] && [ -n "$(line_of 1)" ]; then
    start_line=$(line_of 1)
    start_time=$(date +%s.%N)
    tid=$(ai_thread)
    for task in /proc/$game/task/*; do
      start_cpu[${task##*/}]=$(cpu_of "${task##*/}")
    done
  elif [ -n "$start_line" ] && [ -n "$(line_of "$last")" ]; then
    end_line=$(line_of "$last")
    end_time=$(date +%s.%N)
    report=$(for task in /proc/$game/task/*; do
      t=${task##*/}
      now=$(cpu_of "$t")
      echo "$t $(cat "$task/comm") $((now - ${start_cpu[$t]:-0}))"
    done)
    kill -TERM "$game"
    break
  fi
  sleep 0.2
done
status=0
wait "$game" || status=$?
game=
if [ -z "$end_line" ]; then
  cat out.txt
  echo "FAIL: the game did not play $last game minutes (exit status $status)" >&2
  exit 1
fi
seconds=$(echo "$end_time - $start_time" | bc -l)
frames=$(($(frames_in "$end_line") - $(frames_in "$start_line")))
npcs=$(grep -c '^CALLSIGN=' Stress.RAI)
rooms=$(grep '^ROOM=' Stress.RAI | sort -u | wc -l)
echo "stress mission: $npcs NPCs in $rooms rooms," \
  "$minutes game minutes measured over $(printf '%.1f' "$seconds") s"
echo "threads (CPU share of one core over the stretch):"
while read -r t name used; do
  share=$(echo "$used / $ticks / $seconds" | bc -l)
  marker=""
  [ "$t" = "$tid" ] && marker="  <- the AI thread"
  printf '  %-8s %-16s %6.3f%s\n' "$t" "$name" "$share" "$marker"
done <<<"$report"
ai_used=$(awk -v t="$tid" '$1 == t { print $3 }' <<<"$report")
ai_share=$(echo "${ai_used:-0} / $ticks / $seconds" | bc -l)
fps=$(echo "$frames / $seconds" | bc -l)
printf 'AI thread: %.3f of a core (goal: below 1)\n' "$ai_share"
printf 'frame rate: %.1f frames per second (goal: above 30)\n' "$fps"
# The tracing build of the library says how many NPCs the game confirmed and how they fared.
if [ -f aiDEBUG.TXT ]; then
  for kind in NPC_CREATE NPC_ARRIVED NPC_DAMAGED NPC_KILLED; do
    echo "$kind from the game: $(grep -c "msg=$kind received from game engine" aiDEBUG.TXT)"
  done
fi
grep -q '^Quarrytide: Game Stats:$' out.txt || echo "note: the game ended without its statistics box"
