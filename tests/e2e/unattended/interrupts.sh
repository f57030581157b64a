# Interrupted runs: a killed run keeps its log up to the kill; SIGTERM and
# SIGINT part way through a copy-mode purge remove the run's own MSGS.new,
# leave the message file whole, and say so in the log. The run is slowed by
# strace (a delay before each write) and stopped once MSGS.new exists.
. "$SRC/tests/e2e/lib.sh"
export DOSDRIVES="C=$WORK"
need_strace
"$BIN/make-messages" MSGS --total 260 --random 25 > /dev/null
cp MSGS MSGS.original
set -m  # background runs keep SIGINT

# interrupt SIGNAL: starts a slow logged purge, waits for MSGS.new and four
# log lines, sends SIGNAL to bx-sweep; leaves its exit status in got.
interrupt() {
  rm -f b-sweep.log MSGS.new MSGS.old
  cp MSGS.original MSGS
  traced -f -o /dev/null -e inject=pwrite64:delay_enter=100000 \
    "$BIN/bx-sweep" 'MSGS /MSG:DELD200 LOG' > out 2> err &
  local tracer=$! pid="" i
  for i in $(seq 600); do
    pid=$(own_process "$BIN/bx-sweep")
    [ -n "$pid" ] && [ -e MSGS.new ] && [ "$(wc -l < b-sweep.log 2> /dev/null || echo 0)" -ge 4 ] && break
    sleep 0.05
  done
  kill "-$1" "$pid"
  got=0
  wait "$tracer" || got=$?
}

interrupt KILL
head -2 b-sweep.log | grep -q '^MSGS /MSG:DELD200 LOG' || fail "SIGKILL: the log lost its header"
[ "$(wc -l < b-sweep.log)" -ge 4 ] || fail "SIGKILL: the log lost the lines before the kill"
cmp -s MSGS MSGS.original || fail "SIGKILL: the message file changed"

for signal in TERM INT; do
  interrupt "$signal"
  number=$(kill -l "$signal")
  [ "$got" -eq $((128 + number)) ] || fail "SIG$signal: exit status $got"
  [ ! -e MSGS.new ] || fail "SIG$signal: MSGS.new stayed"
  cmp -s MSGS MSGS.original || fail "SIG$signal: the message file is not whole"
  tail -1 b-sweep.log | grep -qF -- '-- Run interrupted:  MSGS  left as it was --' ||
    fail "SIG$signal: no interrupted line at the end of the log: $(tail -1 b-sweep.log)"
done
finish
