#!/usr/bin/env bash
# Plays the generated test mission (Skirmish.lev) with the AI library and the unattended
# preferences the content builder writes beside it, until the game closes itself
# until the library's trace of what the game sent shows that every NPC of the mission file was
# created, characters moved (NPC_ARRIVED away from where they were created) and fought
# (NPC_DAMAGED or NPC_KILLED); then SIGTERM closes it, and at the latest ZEL_QUIT_AFTER_MS does.
# The run ends cleanly (exit 0, statistics with frames, no sanitizer report), and the
# ScreenShot key writes two pictures of play seconds apart: the first shows both sides, the
# player's mates in blue and the other side beyond the doorway in red, and the second shows the
# soldiers elsewhere.
#
# ZEL_E2E_KEEP=<folder> keeps the run's output, the library's trace and the pictures there.
# ZEL_E2E_PLAY_MS bounds the real time of play (default 150000).
source "$(dirname "$0")/lib.bash"
run="$build/run"
[ -x "$run/zel" ] || fail "no run folder with the game at $run (it is built with the game)"
[ -f "$run/Skirmish.lev" ] || fail "the run folder has no test mission (Skirmish.lev)"
make_work_dir
cp -rs "$run"/. "$work"/
cd "$work"
rm -f Preferences.ini
cp "$run/unattended/Preferences.ini" Preferences.ini
export TACMIND_START_DELAY_MS=300 TACMIND_TRACE=1
# The bound of the run's real time; the fight usually shows within a minute of game time (15 s at
# the unattended time scale), later on a busy machine.
play_ms=${ZEL_E2E_PLAY_MS:-150000}

start_display
ZEL_QUIT_AFTER_MS=$play_ms timeout $((play_ms / 1000 + 60)) ./zel Skirmish.lev >out.txt 2>&1 &
game=$!
exit_steps+=("kill $game 2>/dev/null")

received() {
  if [ -f aiDEBUG.TXT ]; then
    grep -c "msg=$1 received from game engine" aiDEBUG.TXT || true
  else
    echo 0
  fi
}
# Arrivals somewhere else than where the NPCs were created: the game moved them there.
moved() {
  [ -f aiDEBUG.TXT ] || { echo 0 && return; }
  awk '/CommandAI::Init\(\) NPC .* created at / { for (i = 1; i < NF; ++i)
         if ($i == "at") start[$(i + 1)] = 1 }
       /msg=NPC_ARRIVED for NPC .* arriving / { for (i = 1; i < NF; ++i)
         if ($i == "arriving" && !($(i + 1) in start)) ++n }
       END { print n + 0 }' aiDEBUG.TXT
}
fought() {
  echo $(($(received NPC_DAMAGED) + $(received NPC_KILLED)))
}
if [ -n "${ZEL_E2E_KEEP:-}" ]; then
  exit_steps+=('mkdir -p "$ZEL_E2E_KEEP" && cp out.txt aiDEBUG.TXT ZelScr*.tga "$ZEL_E2E_KEEP"/ 2>/dev/null')
fi

# The NPCs of the mission file: the STARTNPCS lists of its teams.
npcs=$(sed -n 's/^STARTNPCS=//p' Skirmish.RAI | tr ',' '\n' | grep -c .)
[ "$npcs" -eq 5 ] || fail "the mission file lists $npcs NPCs, not 5"

# Waits (bounded) until the game has confirmed every creation to the library.
created=0
for ((i = 0; i < 600; ++i)); do
  kill -0 "$game" 2>/dev/null || break
  created=$(received NPC_CREATE)
  [ "$created" -ge "$npcs" ] && break
  sleep 0.1
done

# Two pictures of play, a few seconds apart (F4 writes ZelScr1.tga, then ZelScr2.tga).
shots=0
if command -v xdotool >/dev/null; then
  window=$(xdotool search --name Quarrytide 2>/dev/null | head -n 1) || true
  if [ -n "$window" ]; then
    take_screenshot ZelScr1.tga "$window" "$game" && shots=1
    # The second picture once soldiers have moved a few steps since the first (a bounded poll of
    # the trace): three more arrivals.
    arrived=$(received NPC_ARRIVED)
    for ((i = 0; i < 600; ++i)); do
      kill -0 "$game" 2>/dev/null || break
      [ "$(received NPC_ARRIVED)" -ge $((arrived + 3)) ] && break
      sleep 0.1
    done
    take_screenshot ZelScr2.tga "$window" "$game" && shots=2
  fi
elif [ "${CI:-}" = true ]; then
  fail "xdotool is missing (tools/install-deps.sh installs it)"
fi

# The colour class of each pixel of a TGA picture, one a line: b (clearly blue), r (clearly red)
# or - (neither).
tga_classes() {
  local id_length bits
  id_length=$(od -An -tu1 -j 0 -N 1 "$1" | tr -d ' ')
  bits=$(od -An -tu1 -j 16 -N 1 "$1" | tr -d ' ')
  # Pixels are stored blue, green, red (and alpha).
  od -An -tu1 -v -w$((bits / 8)) -j $((18 + id_length)) "$1" |
    awk '{ if ($1 > $3 + 40 && $1 > $2 + 20) print "b"; else if ($3 > $2 + 60 && $3 > $1 + 60)
           print "r"; else print "-" }'
}

# Pixels of a TGA picture that are clearly blue and clearly red: "<blue> <red>".
tga_colours() {
  tga_classes "$1" | awk '{ ++n[$1] } END { print n["b"] + 0, n["r"] + 0 }'
}

# Plays on (bounded) until someone moved and someone was hit, then closes the game.
for ((i = 0; i < 10 * play_ms / 1000; ++i)); do
  kill -0 "$game" 2>/dev/null || break
  [ "$(moved)" -ge 1 ] && [ "$(fought)" -ge 1 ] && break
  sleep 0.1
done
kill -TERM "$game" 2>/dev/null || true

status=0
wait "$game" || status=$?
cat out.txt
[ "$status" -ne 124 ] || fail "the game did not close within $((play_ms / 1000 + 60)) s"
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "^Quarrytide: Game Stats:$" out.txt || fail "the game did not end normally"
frames=$(frames_of out.txt)
[ -n "$frames" ] && [ "$frames" -gt 0 ] || fail "no frames counted: '$frames'"
! grep -q -e "Sanitizer" -e "runtime error:" out.txt || fail "a sanitizer report"
errors=$(messages_of out.txt)
[ -z "$errors" ] || fail "the game showed error messages: $errors"
[ -f aiDEBUG.TXT ] || fail "the library wrote no trace (aiDEBUG.TXT)"
grep -q "stopped thread - aiDEBUG.TXT closed" aiDEBUG.TXT || fail "the AI thread did not stop"

created=$(received NPC_CREATE)
[ "$created" -eq "$npcs" ] || fail "$created creations confirmed to the library, not $npcs"
if command -v xdotool >/dev/null; then
  [ "$shots" -eq 2 ] || fail "the ScreenShot key wrote $shots of 2 pictures"
  read -r blue red < <(tga_colours ZelScr1.tga)
  echo "first picture: $blue blue and $red red pixels"
  [ "$blue" -ge 50 ] || fail "the player's side (blue) is not on the first picture"
  [ "$red" -ge 50 ] || fail "the other side (red) is not on the first picture"
fi

[ "$(moved)" -ge 1 ] || fail "no character moved (no NPC_ARRIVED away from its start)"
[ "$(fought)" -ge 1 ] || fail "nobody fought (no NPC_DAMAGED or NPC_KILLED)"
if [ "$shots" -eq 2 ]; then
  # Where the soldiers are: pixels of a team colour on one picture and not the same on the other.
  changed=$(paste -d ' ' <(tga_classes ZelScr1.tga) <(tga_classes ZelScr2.tga) |
    awk '$1 != $2 { ++n } END { print n + 0 }')
  echo "team-coloured pixels that changed between the pictures: $changed"
  [ "$changed" -ge 50 ] || fail "the soldiers are in the same places on both pictures"
fi
echo "test mission: $created NPCs created, $frames frames; arrivals $(received NPC_ARRIVED)," \
  "damage $(received NPC_DAMAGED), kills $(received NPC_KILLED)"
echo "unattended mission test passed"
