#!/usr/bin/env bash
# SIGTERM and SIGINT close the game as the window's close request does: it stops cleanly, shows
# its statistics and exits 0. A FIFO in place of a data file the start reads blocks nothing, and
# a signal at the first instant ends the game at once.
source "$(dirname "$0")/lib.bash"
zel="$build/zel"
make_work_dir
cd "$work"

# Runs the game in the working folder and sends the signal $1 once the title line is shown, or
# after $2 seconds when $2 is given; exits with the game's status.
cat >signal.sh <<SH
#!/usr/bin/env bash
signal=\$1
"$zel" >out.txt 2>&1 &
pid=\$!
if [ -n "\${2:-}" ]; then
  sleep "\$2"
else
  # Frames run once the title line is shown.
  for i in \$(seq 1 240); do
    grep -q "^Quarrytide: Quarrytide$" out.txt 2>/dev/null && break
    sleep 0.25
  done
fi
kill -\$signal \$pid
status=0
wait \$pid || status=\$?
exit \$status
SH

for signal in TERM INT; do
  status=0
  timeout 120 xvfb-run -a bash signal.sh $signal || status=$?
  cat out.txt
  [ "$status" -eq 0 ] || fail "SIG$signal: exit status $status"
  grep -q "^Quarrytide: Game Stats:$" out.txt || fail "SIG$signal: no statistics"
done

# FIFOs as the key file and the AI library: read by no one, the game plays without them.
mkfifo GameKeys.ini Tacmind.so
status=0
timeout 120 xvfb-run -a bash signal.sh TERM || status=$?
cat out.txt
[ "$status" -eq 0 ] || fail "FIFO key file and library: exit status $status"
grep -q "^Quarrytide: Game Stats:$" out.txt || fail "FIFO key file and library: the game never ran"
rm GameKeys.ini Tacmind.so

# The AI library itself with a FIFO as its responses file.
cp "$build/ai/Tacmind.so" Tacmind.so
mkfifo AI.rsp
status=0
timeout 120 xvfb-run -a bash signal.sh TERM || status=$?
cat out.txt
[ "$status" -eq 0 ] || fail "FIFO AI.rsp: exit status $status"
grep -q "^Quarrytide: Game Stats:$" out.txt || fail "FIFO AI.rsp: the game never ran"

# At the first instant, with the FIFOs still there: the game ends within seconds.
mkfifo GameKeys.ini
start=$SECONDS
status=0
timeout 60 xvfb-run -a bash signal.sh TERM 0.05 || status=$?
cat out.txt
[ "$status" -ne 124 ] || fail "SIGTERM at the start: the game did not end"
[ $((SECONDS - start)) -lt 30 ] || fail "SIGTERM at the start: took $((SECONDS - start)) s"
echo "frame signals test passed"
