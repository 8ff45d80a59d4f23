#!/usr/bin/env bash
# SIGTERM and SIGINT close the game as the window's close request does: it stops cleanly, shows
# its statistics and exits 0.
source "$(dirname "$0")/lib.bash"
zel="$build/zel"
make_work_dir
cd "$work"

for signal in TERM INT; do
  cat >signal.sh <<SH
#!/usr/bin/env bash
"$zel" >out-$signal.txt 2>&1 &
pid=\$!
# Frames run once the title line is shown.
for i in \$(seq 1 240); do
  grep -q "^Quarrytide: Quarrytide$" out-$signal.txt 2>/dev/null && break
  sleep 0.25
done
kill -$signal \$pid
status=0
wait \$pid || status=\$?
exit \$status
SH
  status=0
  timeout 120 xvfb-run -a bash signal.sh || status=$?
  cat "out-$signal.txt"
  [ "$status" -eq 0 ] || fail "SIG$signal: exit status $status"
  grep -q "^Quarrytide: Game Stats:$" "out-$signal.txt" || fail "SIG$signal: no statistics"
done
echo "frame signals test passed"
