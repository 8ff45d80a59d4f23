#!/usr/bin/env bash
# Plays the test mission (Skirmish.lev) with sound on SDL's disk driver, each time with only the
# sound files of one kind of sound in the run folder (a sound that cannot be read stays silent),
# no CD track and no synthesised speech, and finds the recorded mix not silent (each run ends
# as soon as it is heard):
#   - the rooms' ambience (the AmbientSound of each room of Skirmish.lev);
#   - the soldiers' sampled talk (the answers of "AI.rsp", with SampledSpeech on);
#   - the shots of the fight (the Shoot sound of laser.rof).
source "$(dirname "$0")/lib.bash"
run="$build/run"
[ -x "$run/zel" ] || fail "no run folder with the game at $run (it is built with the game)"
[ -f "$run/Skirmish.lev" ] || fail "the run folder has no test mission (Skirmish.lev)"
start_display
export TACMIND_START_DELAY_MS=300 SDL_AUDIODRIVER=disk

# Plays the mission in a fresh copy of the run folder that keeps, of its sound files, only those
# named on standard input, with SampledSpeech set to $1; prints the loudest sample of the mix.
play_with_only() {
  local sampled=$1 dir keep name
  dir=$(mktemp -d "$work/play.XXXX")
  cp -rs "$run"/. "$dir"/
  keep=$(tr -d '\r' | sort -u)
  [ -n "$keep" ] || fail "no sound file to keep"
  (
    cd "$dir"
    # Every sound the content names is a generated WAV file or a call sign's sound nick.
    while IFS= read -r name; do
      grep -qxF "$name" <<<"$keep" || rm -f "$name"
    done < <(find . -maxdepth 1 -iname '*.wav' -printf '%f\n'; sed -n 's/^SOUNDNICK=//p' ./*.RAI | tr -d '\r')
    while IFS= read -r name; do
      [ -f "$name" ] || fail "the run folder has no $name"
    done <<<"$keep"
    rm -rf cdaudio
    rm -f Preferences.ini
    sed -e 's/^Enable=.*/Enable=1/' -e 's/^CDTrack=.*/CDTrack=0/' -e 's/^Talking=.*/Talking=0/' \
      -e "s/^SampledSpeech=.*/SampledSpeech=$sampled/" "$run/unattended/Preferences.ini" \
      >Preferences.ini
    grep -q '^Enable=1' Preferences.ini || fail "the unattended preferences have no Enable key"
    SDL_DISKAUDIOFILE="$dir/mix.raw" ZEL_QUIT_AFTER_MS=${ZEL_E2E_PLAY_MS:-60000} timeout 180 \
      ./zel Skirmish.lev >out.txt 2>&1 &
    game=$!
    # The game plays on until the mix recorded so far is heard (or ZEL_QUIT_AFTER_MS ends it);
    # then SIGTERM closes it. Each poll reads only the samples recorded since the last.
    local size offset=0 peak=0
    while kill -0 "$game" 2>/dev/null; do
      size=$(stat -c %s mix.raw 2>/dev/null || echo 0)
      size=$((size / 2 * 2))
      if [ "$size" -gt "$offset" ]; then
        peak=$(tail -c +$((offset + 1)) mix.raw | head -c $((size - offset)) | peak_of "$peak")
        offset=$size
      fi
      [ "$peak" -le "$heard" ] || break
      sleep 0.5
    done
    kill -TERM "$game" 2>/dev/null || true
    wait "$game" || { cat out.txt >&2; fail "the game did not end normally"; }
    grep -q "^Quarrytide: Game Stats:$" out.txt || { cat out.txt >&2; fail "no statistics"; }
    [ -s mix.raw ] || fail "no mix recorded"
    peak_of 0 <mix.raw
  )
}

# The loudest of $1 and the samples (16 bits, native order) on standard input.
peak_of() {
  od -An -v -t d2 -w2 |
    awk -v m="$1" '{ v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m + 0 }'
}

make_work_dir
# Each check: its name, SampledSpeech, and the sound files it keeps.
# Silence records as zeros; the ambience is heard from wherever the player's character stands in
# its room (a fifth of the hum's own level at the far end), so "heard" is well above zero but far
# below any one sound's own peak.
heard=200
check() {
  local what=$1 sampled=$2 peak
  peak=$(play_with_only "$sampled")
  echo "$what: peak of the recorded mix $peak"
  [ "$peak" -gt "$heard" ] || fail "$what: the recorded mix is silent (peak $peak)"
}
sed -n 's/^AmbientSound=//p' "$run/Skirmish.lev" | check "room ambience" 0
sed -n 's/^SOUNDRESPONSE=//p' "$run/AI.rsp" | check "sampled talk" 1
# The fight needs longer than the ambience and the talk: on a slow machine the first shots come
# some tens of seconds in. (A run ends once heard: a long bound costs only when a sound is missing.)
sed -n 's/^Shoot=//p' "$run/laser.rof" | ZEL_E2E_PLAY_MS=${ZEL_E2E_PLAY_MS:-90000} check "shots" 0
echo "sound mission test passed"
