#!/usr/bin/env bash
# Plays a demo mission the way a player starts it (the level named after the build and source
# folders, else every demo mission in turn): the game loads it behind the start screen, a click
# on START begins play, and what the player has is checked:
# - his character exists: the game confirmed to the AI library the creation of the mission's
#   character with CONTROL=0;
# - his weapon is drawn: a picture of the view (F4) differs, in the lower right where the weapon
#   is held, from the same view after the lower-weapon key took the weapon out of it;
# - no NPC has more than $max_arrivals arrivals (NPC_ARRIVED) handled in a minute of game time,
#   counting those the game reports and those the AI makes itself (pings);
# - the run ends cleanly when the player presses Escape (exit 0, statistics with at least
#   $play_frames frames, no sanitizer report, no message), and at the latest when ZEL_QUIT_AFTER_MS
#   closes it.
# These runs also stand for content_levels_play.sh on the demo missions' levels.
#
# ZEL_E2E_KEEP=<folder> keeps each mission's output, the library's trace and the pictures there.
source "$(dirname "$0")/lib.bash"
run="$build/run"
[ -x "$run/zel" ] || fail "no run folder with the game at $run (it is built with the game)"
grep -q '^StartGameHUD=BriefStart1.hud' "$run/Preferences.ini" ||
  fail "the run folder's Preferences.ini names no start screen"
missions=("${@:3}")
if [ ${#missions[@]} -eq 0 ]; then
  missions=(TR1 TR2 TR6 L1 L2 L3 L5 L6 L7 L8 Vietnam FPP_main)
fi
max_arrivals=40
# The checks read the AI's trace, which a Release library writes only when asked.
export TACMIND_START_DELAY_MS=300 TACMIND_TRACE=1
# The bound of one run's real time, loading included.
play_ms=120000
start_display -screen 0 800x600x24

# Pixels of the lower right quarter of the view (where the weapon is held) that differ clearly
# between two TGA pictures of the same size.
weapon_pixels_changed() {
  local id_length width height bits descriptor
  id_length=$(od -An -tu1 -j 0 -N 1 "$1" | tr -d ' ')
  read -r width height < <(od -An -tu2 -j 12 -N 4 --endian=little "$1")
  bits=$(od -An -tu1 -j 16 -N 1 "$1" | tr -d ' ')
  descriptor=$(od -An -tu1 -j 17 -N 1 "$1" | tr -d ' ')
  paste -d ' ' <(od -An -tu1 -v -w$((bits / 8)) -j $((18 + id_length)) "$1") \
    <(od -An -tu1 -v -w$((bits / 8)) -j $((18 + id_length)) "$2") |
    awk -v w="$width" -v h="$height" -v n=$((bits / 8)) -v top=$((descriptor & 32)) '
      { i = NR - 1; x = i % w; row = int(i / w); y = top ? row : h - 1 - row
        if (x < w / 2 || y < h / 2) next
        d = 0; for (c = 1; c <= 3; ++c) { e = $c - $(c + n); d += e < 0 ? -e : e }
        if (d > 60) ++changed }
      END { print changed + 0 }'
}

# The largest count of arrivals of one NPC in one minute of game time, "game all id minute":
# the arrivals the game reported (the largest count of any NPC in any minute), then those Command
# AI handled, the AI's own pings included, with the NPC and minute of that count. The trace gives
# the time of each message the game sent; an arrival counts in the minute of the last one before
# it.
most_arrivals() {
  awk '/received from game engine at time / {
         for (i = 1; i < NF; ++i) if ($i == "time") t = $(i + 1) }
       /msg=NPC_ARRIVED for NPC .* arriving / {
         for (i = 1; i < NF; ++i) if ($i == "NPC") id = $(i + 1)
         game[id " " int(t / 60000)]++ }
       /^CommandAI::DoMessage\(CAIArrivedMsg\) NPC .* at / { all[$3 " " int(t / 60000)]++ }
       END { g = 0; for (k in game) if (game[k] > g) g = game[k]
             best = 0; at = "- -"; for (k in all) if (all[k] > best) { best = all[k]; at = k }
             print g, best, at }' aiDEBUG.TXT
}

# Whether the game confirmed to the library the creation of the NPC whose call sign is $1: the
# library numbers it provisionally when it asks for it, and the game's confirmation gives it the
# game's id.
created() {
  local provisional
  [ -f aiDEBUG.TXT ] || return 1
  provisional=$(grep -F " $1 " aiDEBUG.TXT |
    sed -n 's/.*CommandAI::Init() processing NPC \(-\{0,1\}[0-9]*\) .*/\1/p' | head -n 1)
  [ -n "$provisional" ] && grep -q "msg=NPC_CREATE old=$provisional new=" aiDEBUG.TXT
}

play() {
  local mission=$1 player status=0 i shots=0 changed reported arrivals id minute frames errors
  make_work_dir
  cp -rs "$run"/. "$work"/
  cd "$work"
  if [ -n "${ZEL_E2E_KEEP:-}" ]; then
    exit_steps+=("mkdir -p '$ZEL_E2E_KEEP/$mission' && cp '$work'/{out.txt,aiDEBUG.TXT,ZelScr*.tga} '$ZEL_E2E_KEEP/$mission'/ 2>/dev/null")
  fi
  # The call sign of the player's character: the mission's section with CONTROL=0.
  player=$(awk -F= '/^\[/ { if (own) exit; sign = ""; own = 0 }
                    /^CALLSIGN=/ { sign = $2 } /^CONTROL=0$/ { own = 1 }
                    END { if (own) print sign }' "$mission.RAI")
  [ -n "$player" ] || fail "$mission: the mission file has no character with CONTROL=0"

  ZEL_QUIT_AFTER_MS=$play_ms timeout $((play_ms / 1000 + 60)) ./zel "$mission.lev" >out.txt 2>&1 &
  game=$!
  exit_steps+=("kill $game 2>/dev/null")
  # A busy machine may take minutes to open the window of a game built with sanitizers.
  window=
  for ((i = 0; i < 600; ++i)); do
    window=$(xdotool search --name Quarrytide 2>/dev/null | head -n 1) || true
    [ -z "$window" ] || break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.5
  done
  [ -n "$window" ] || {
    cat out.txt
    fail "$mission: no game window on the display"
  }

  # START lies at (260..380, 20..60) of the 640 x 480 window, y up: (320, 440) from the top.
  # It is clicked until the game confirms the player's character to the library: play has begun.
  for ((i = 0; i < 240; ++i)); do
    kill -0 "$game" 2>/dev/null || break
    created "$player" && break
    xdotool mousemove --window "$window" 320 440 click 1 2>/dev/null || true
    sleep 0.5
  done
  created "$player" || {
    cat out.txt
    fail "$mission: the player's character $player was never created"
  }
  # The first frames with the character take the view to its eyes.
  sleep 2
  take_screenshot ZelScr1.tga "$window" "$game" && shots=1
  xdotool key --window "$window" minus 2>/dev/null || true
  sleep 1
  take_screenshot ZelScr2.tga "$window" "$game" && shots=2
  sleep 2
  xdotool key --window "$window" Escape 2>/dev/null || true
  wait "$game" || status=$?
  [ "$status" -ne 124 ] || fail "$mission: the game did not close within $((play_ms / 1000 + 60)) s"
  [ "$status" -eq 0 ] || {
    cat out.txt
    fail "$mission: exit status $status"
  }
  grep -q "^Quarrytide: Game Stats:$" out.txt || fail "$mission: the game did not end normally"
  ! grep -q -e "Sanitizer" -e "runtime error:" out.txt || {
    cat out.txt
    fail "$mission: a sanitizer report"
  }
  errors=$(messages_of out.txt)
  [ -z "$errors" ] || fail "$mission: the game showed messages: $errors"
  frames=$(frames_of out.txt)
  [ -n "$frames" ] && [ "$frames" -ge "$play_frames" ] ||
    fail "$mission: not $play_frames frames: '$frames'"

  [ "$shots" -eq 2 ] || fail "$mission: the ScreenShot key wrote $shots of 2 pictures"
  changed=$(weapon_pixels_changed ZelScr1.tga ZelScr2.tga)
  [ "$changed" -ge 300 ] ||
    fail "$mission: the view with the weapon and without it differ in $changed pixels"

  read -r reported arrivals id minute < <(most_arrivals)
  [ "$arrivals" -le "$max_arrivals" ] ||
    fail "$mission: NPC $id had $arrivals arrivals handled in minute $minute of game time"
  echo "$mission: $player created; weapon pixels $changed; most arrivals of one NPC in a" \
    "minute $reported reported, $arrivals handled; trace $(stat -c %s aiDEBUG.TXT) bytes;" \
    "$frames frames"
  cd /
}

for mission in "${missions[@]}"; do
  play "$mission"
done
echo "the player has his character and his weapon in: ${missions[*]}"
