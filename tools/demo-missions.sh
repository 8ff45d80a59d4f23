#!/usr/bin/env bash
# Plays every demo mission of a built run folder (or the missions named after the build folder)
# for about a minute of game time with the AI library, each on a virtual display of its own with
# the unattended preferences (TimeScale 4, no start screen, no sound), and reads the library's
# trace of each: the NPCs of the mission file, the creations the library ordered and the game
# confirmed, the arrivals away from where NPCs were created, hits and kills, and the game time
# from the mission start to the first hit or kill.
#
#   tools/demo-missions.sh <build folder> [mission ...]
#
# DEMO_REAL_MS: real time of each run, loading included (default 20000: about 70 s of game time
# from the mission start at TimeScale 4). DEMO_JOBS: missions played side by side (default 3).
# DEMO_KEEP=<folder> keeps each mission's output and trace there. Exits 1 when a mission did
# not end cleanly, or when its soldiers did not move or no one was hit in its first game minute.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 <build folder> [mission ...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
shift
run="$build/run"
[ -x "$run/zel" ] && [ -f "$run/unattended/Preferences.ini" ] ||
  { echo "no run folder with the game and the unattended preferences at $run" >&2; exit 2; }
missions=("$@")
if [ ${#missions[@]} -eq 0 ]; then
  for source in "$root"/data/levels/*.level; do
    missions+=("$(basename "$source" .level)")
  done
fi
real_ms=${DEMO_REAL_MS:-20000}
jobs=${DEMO_JOBS:-3}
source "$root/tools/headless.bash"
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# Plays one mission in a folder of its own and writes its line of the report.
play() {
  local mission=$1 work status=0 display_pid display_number
  work=$(mktemp -d)
  cp -rs "$run"/. "$work"/
  cd "$work"
  rm -f Preferences.ini
  cp "$run/unattended/Preferences.ini" Preferences.ini
  # Without a display the game fails to start, and the report says so.
  start_virtual_display 2>/dev/null || true
  TACMIND_START_DELAY_MS=300 TACMIND_TRACE=1 DISPLAY=":$display_number" ZEL_QUIT_AFTER_MS=$real_ms \
    timeout $((real_ms / 1000 + 120)) ./zel "$mission.lev" >out.txt 2>&1 || status=$?
  kill "$display_pid" 2>/dev/null && wait "$display_pid" 2>/dev/null || true
  touch aiDEBUG.TXT
  local npcs ordered confirmed moved arrivals damaged killed shots from to first clean=yes
  npcs=$(sed -n 's/^STARTNPCS=//p' "$mission.RAI" 2>/dev/null | tr ',' '\n' | grep -c . || true)
  ordered=$(grep -c "msg=NPC_CREATE_CMD " aiDEBUG.TXT || true)
  confirmed=$(grep -c "msg=NPC_CREATE received from game engine" aiDEBUG.TXT || true)
  arrivals=$(grep -c "msg=NPC_ARRIVED received from game engine" aiDEBUG.TXT || true)
  moved=$(awk '/CommandAI::Init\(\) NPC .* created at / { for (i = 1; i < NF; ++i)
                 if ($i == "at") start[$(i + 1)] = 1 }
               /msg=NPC_ARRIVED for NPC .* arriving / { for (i = 1; i < NF; ++i)
                 if ($i == "arriving" && !($(i + 1) in start)) ++n }
               END { print n + 0 }' aiDEBUG.TXT)
  damaged=$(grep -c "msg=NPC_DAMAGED received from game engine" aiDEBUG.TXT || true)
  killed=$(grep -c "msg=NPC_KILLED received from game engine" aiDEBUG.TXT || true)
  shots=$(grep -c "msg=NPC_SHOOT_CMD " aiDEBUG.TXT || true)
  # Game time covered: from the mission start to the last message the game sent.
  from=$(sed -n 's/.*msg=NPC_MISSION_START received from game engine at time \([0-9]*\).*/\1/p' \
    aiDEBUG.TXT | head -n 1)
  to=$(sed -n 's/.*received from game engine at time \([0-9]*\).*/\1/p' aiDEBUG.TXT | tail -n 1)
  # Seconds from the mission start to the first hit or kill, "-" for none.
  first=$(sed -n 's/.*msg=NPC_\(DAMAGED\|KILLED\) received from game engine at time \([0-9]*\).*/\2/p' \
    aiDEBUG.TXT | sort -n | head -n 1)
  if [ -n "$first" ] && [ -n "$from" ]; then
    first=$(((first - from) / 1000))
  else
    first=-
  fi
  [ "$status" -eq 0 ] && grep -q "^Quarrytide: Game Stats:$" out.txt || clean="no (status $status)"
  ! grep -q -e "Sanitizer" -e "runtime error:" out.txt || clean="no (sanitizer report)"
  printf '%-9s %4s %7s %9s %5s %8s %5s %7s %6s %7s %7s  %s\n' "$mission" "$npcs" "$ordered" \
    "$confirmed" "$moved" "$arrivals" "$shots" "$damaged" "$killed" "$first" \
    "$(((${to:-0} - ${from:-0}) / 1000))" "$clean" >"$results/$mission"
  if [ -n "${DEMO_KEEP:-}" ]; then
    mkdir -p "$DEMO_KEEP/$mission"
    cp out.txt aiDEBUG.TXT "$DEMO_KEEP/$mission"/
  fi
  cd /
  rm -rf "$work"
}

running=0
for mission in "${missions[@]}"; do
  play "$mission" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

printf '%-9s %4s %7s %9s %5s %8s %5s %7s %6s %7s %7s  %s\n' mission NPCs ordered confirmed moved \
  arrivals shots damaged killed "1st hit" "game s" clean
failed=0
for mission in "${missions[@]}"; do
  if [ ! -f "$results/$mission" ]; then
    echo "$mission: no result"
    failed=1
    continue
  fi
  cat "$results/$mission"
  read -r _ _ _ _ moved _ _ _ _ first _ clean <"$results/$mission"
  if [ "$clean" != yes ] || [ "$moved" -eq 0 ] || [ "$first" = - ] || [ "$first" -ge 60 ]; then
    failed=1
  fi
done
exit "$failed"
