#!/usr/bin/env bash
# A spoken order in the real game, with the unattended preferences, whose SpeechGrammar names
# the content builder's grammar, and the speech-input seam naming a WAV in which espeak-ng says
# the order. xdotool holds the push-to-talk key (Space) while it plays. From the HUD lines
# (stderr under ZEL_NO_DIALOGS=1) and the AI library's trace: the phrase was recognised, the
# library received NPC_VOICE_MSG from the player's character with the receiver's word and
# ("hit_the_dirt", stance_command), Command AI ordered the squad mate to stance 3 and answered
# with a spoken confirmation (NPC_TALK_CMD), whose text the HUD shows. The run ends cleanly.
#
# Without a further argument: the test mission (Skirmish.lev), "bravo, hit the dirt", Bravo by
# his call sign. With "own_men": a demo mission (L1.lev), "squad, hit the dirt": the name of the
# player's own men reaches the squad mate the mission creates first, whom the game gave id 1.
#
# ZEL_E2E_KEEP=<folder> keeps the run's output and the library's trace there.
source "$(dirname "$0")/lib.bash"
run="$build/run"
[ -x "$run/zel" ] || fail "no run folder with the game at $run (it is built with the game)"
case "${3:-}" in
  "")
    level=Skirmish.lev spoken="bravo, hit the dirt" receiver_word="Bravo:character_id"
    player_sign=Alpha mate_sign=Bravo npcs=5 mate_id=
    ;;
  own_men)
    level=L1.lev spoken="squad, hit the dirt" receiver_word="squad:receiver_id"
    player_sign="Dana Kessler" mate_sign=Hawk npcs=11 mate_id=1
    ;;
  *) fail "unknown variant '$3' (none or own_men)" ;;
esac
[ -f "$run/$level" ] || fail "the run folder has no $level"
command -v espeak-ng >/dev/null || fail "espeak-ng is missing (tools/install-deps.sh installs it)"
command -v xdotool >/dev/null || fail "xdotool is missing (tools/install-deps.sh installs it)"
make_work_dir
cp -rs "$run"/. "$work"/
cd "$work"
rm -f Preferences.ini
cp "$run/unattended/Preferences.ini" Preferences.ini
grep -q '^SpeechGrammar=VoiceOrders.gram$' Preferences.ini || fail "the preferences name no grammar"
# The recogniser's model is of US English: the US voice says the order.
espeak-ng -v en-us -w order.wav "$spoken"
export ZEL_SPEECH_INPUT_WAV="$work/order.wav" TACMIND_START_DELAY_MS=300 TACMIND_TRACE=1

start_display
# The game closes itself at the latest after 240 s; the script closes it with Escape sooner.
# Every wait below is bounded well inside that, so a slow step fails naming itself.
ZEL_QUIT_AFTER_MS=240000 timeout 300 ./zel "$level" >out.txt 2>&1 &
game=$!
started=$SECONDS
exit_steps+=("kill $game 2>/dev/null")
if [ -n "${ZEL_E2E_KEEP:-}" ]; then
  exit_steps+=('mkdir -p "$ZEL_E2E_KEEP" && cp out.txt aiDEBUG.TXT "$ZEL_E2E_KEEP"/ 2>/dev/null')
fi

# What the game and the library said so far, for a failure's report.
show_run() {
  echo "---- game output (last 40 lines)" >&2
  tail -n 40 out.txt >&2 || true
  echo "---- the library's voice and stance lines" >&2
  grep -e "CAIVoiceMessage" -e "NPC_STANCE_CMD" -e "NPC_VOICE_MSG" aiDEBUG.TXT 2>/dev/null |
    tail -n 20 >&2 || true
}

step() {
  echo "[$((SECONDS - started)) s] $*"
}

# Waits (bounded: 0.1 s steps, $3 of them, default 600) until the command $2 succeeds;
# returns 1 when the bound passes, fails naming $1 when the game ends first.
poll_for() {
  local what=$1 i status
  for ((i = 0; i < ${3:-600}; ++i)); do
    if ! kill -0 "$game" 2>/dev/null; then
      status=0
      wait "$game" || status=$?
      show_run
      fail "the game ended (status $status) $((SECONDS - started)) s after its start, while waiting for $what"
    fi
    eval "$2" && return 0
    sleep 0.1
  done
  return 1
}

# As poll_for, and fails naming $1 when the bound passes.
wait_for() {
  poll_for "$@" && step "$1" && return 0
  show_run
  fail "no $1 within $((${3:-600} / 10)) s"
}

# Play has started and the library has created the squad; the recogniser is connected.
wait_for "game window" 'window=$(xdotool search --name Quarrytide 2>/dev/null | head -n 1) && [ -n "$window" ]'
wait_for "connection to the speech engine" 'grep -q "^Quarrytide: Connected to engine.$" out.txt'
wait_for "creation of the mission's soldiers" '[ -f aiDEBUG.TXT ] && grep -q "msg=NPC_CREATE received from game engine" aiDEBUG.TXT &&
  [ "$(grep -c "msg=NPC_CREATE received from game engine" aiDEBUG.TXT)" -ge $npcs ]'

# Push to talk, held until a phrase is recognised, as a player would: when no phrase comes
# (the key went astray on a busy display) or Command AI asks to hear it again (an uncertain
# phrase), the key is pushed once more, at most three times.
phrases() { grep -c "^Quarrytide: Phrase: <" out.txt || true; }
rejections() { grep -c "CommandAI::CAIVoiceMessage rejected" aiDEBUG.TXT || true; }
ordered=
for attempt in 1 2 3; do
  heard=$(phrases)
  rejected=$(rejections)
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool keydown --window "$window" space
  step "push to talk, attempt $attempt"
  if ! poll_for "recognised phrase" '[ "$(phrases)" -gt "$heard" ]' 200; then
    xdotool keyup --window "$window" space
    step "no phrase heard"
    sleep 1
    continue
  fi
  xdotool keyup --window "$window" space
  step "phrase: $(grep '^Quarrytide: Phrase:' out.txt | tail -n 1)"
  grep '^Quarrytide: Phrase: <' out.txt | tail -n 1 |
    grep -qx "Quarrytide: Phrase: < $receiver_word  hit_the_dirt:stance_command >" ||
    fail "the phrase was misheard: $(grep '^Quarrytide: Phrase:' out.txt)"
  # The library's side: the stance order for the squad mate, or a request to say it again.
  if poll_for "stance order" 'grep -q "ReportCommand() NPC_STANCE_CMD .* new stance=3" aiDEBUG.TXT ||
    [ "$(rejections)" -gt "$rejected" ]' 300 &&
    grep -q "ReportCommand() NPC_STANCE_CMD .* new stance=3" aiDEBUG.TXT; then
    ordered=yes
    break
  fi
  step "no order taken from the phrase"
  sleep 1
done
[ -n "$ordered" ] || {
  show_run
  fail "no stance order after three pushes of the key"
}
step "stance order"

# The voice message from the player's character, the order for the squad mate and the confirmation.
grep -q "msg=NPC_VOICE_MSG received from game engine" aiDEBUG.TXT || fail "no NPC_VOICE_MSG reached the library"
player=$(sed -n 's/.*CAIVoiceMessage received from player ID=\(-\{0,1\}[0-9]*\).*/\1/p' aiDEBUG.TXT | head -n 1)
[ -n "$player" ] || fail "Command AI took no voice message"
grep -q "CAIVoiceMessage recognized word: ${receiver_word%%:*} string annotation: ${receiver_word#*:}" aiDEBUG.TXT ||
  fail "the message lacks ($receiver_word)"
grep -q "CAIVoiceMessage recognized word: hit_the_dirt string annotation: stance_command" aiDEBUG.TXT ||
  fail "the message lacks (hit_the_dirt, stance_command)"
# Ids: the library names each NPC with a temporary id until the game confirms its creation
# ("NPC_CREATE old=<temporary> new=<id>").
id_of() {
  local temporary
  temporary=$(sed -n "s/.*CommandAI::Init() processing NPC \(-\{0,1\}[0-9]*\) $1 *\$/\1/p" aiDEBUG.TXT | head -n 1)
  [ -n "$temporary" ] || fail "the trace does not name $1"
  sed -n "s/.*msg=NPC_CREATE old=$temporary new=\([0-9]*\).*/\1/p" aiDEBUG.TXT | head -n 1
}
alpha=$(id_of "$player_sign")
bravo=$(id_of "$mate_sign")
[ "$player" = "$alpha" ] || fail "the voice message came from $player, not the player's character $player_sign ($alpha)"
# The squad mate the mission creates first has id 1, by which the own men's names call him.
[ -z "$mate_id" ] || [ "$bravo" = "$mate_id" ] ||
  fail "$mate_sign, created first, has the id $bravo, not $mate_id"
grep -q "ReportCommand() NPC_STANCE_CMD NPCid=$bravo new stance=3" aiDEBUG.TXT ||
  fail "the stance order is not for $mate_sign ($bravo)"
# The confirmation follows the voice message: one of the affirmatives, R020 or R021.
after=$(sed -n '/CAIVoiceMessage received from player/,$p' aiDEBUG.TXT)
grep -q "SendCmdToGame() msg=NPC_TALK_CMD" <<<"$after" || fail "no NPC_TALK_CMD answered the order"
# Command AI sends the stance to the game only when it differs from the squad mate's: his own tactics
# may have put him down already. Either way the game has been told stance 3 for him.
grep -q "DoNPCstance() NPC $bravo changes stance to 3" aiDEBUG.TXT ||
  fail "the game was never sent stance 3 for $mate_sign"
# (The command's trace line has no end of its own: the confirmation's follows on it.)
said=$(sed -n 's/.*CommandAI::SayWavSpeech: \(.*[^ ]\) *$/\1/p' <<<"$after" | head -n 1)
[ -n "$said" ] || fail "Command AI said nothing"
grep -qxF "DISPLAYRESPONSE=$said" AI.rsp || fail "'$said' is not a response of AI.rsp"
wait_for "confirmation on the HUD" "sed -n '/^Quarrytide: Phrase: </,\$p' out.txt | grep -qxF 'Quarrytide: $said'"

xdotool key --window "$window" Escape
status=0
wait "$game" || status=$?
cat out.txt
[ "$status" -ne 124 ] || fail "the game did not end within 300 s"
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "^Quarrytide: Game Stats:$" out.txt || fail "the game did not end normally"
! grep -q -e "Sanitizer" -e "runtime error:" out.txt || fail "a sanitizer report"
! grep -q "rc=" out.txt || fail "the recogniser reported an error: $(grep 'rc=' out.txt)"
echo "voice order: the player's character ($player) said it; $mate_sign ($bravo) went to stance 3; the HUD showed '$said'"
echo "voice order test passed"
