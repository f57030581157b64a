# SIGTERM and SIGINT part way through a purge drawn on a real terminal (tmux,
# 80x25): the terminal comes back as the shell left it (cursor shown, whole
# scroll region, line mode with echo), the run ends with the signal's status,
# and its own MSGS.new is gone. The run is slowed by strace and signalled
# once MSGS.new exists.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/console/tmux.bash"
need_strace
"$BIN/make-messages" MSGS --total 260 --random 25 > /dev/null
cp MSGS MSGS.original

screen_start
for signal in TERM INT; do
  rm -f MSGS.new MSGS.old
  cp MSGS.original MSGS
  press C-l
  type_text "ASAN_OPTIONS=detect_leaks=0 DOSDRIVES=C=$WORK strace -f -o /dev/null -e inject=pwrite64:delay_enter=100000 $BIN/bx-sweep 'MSGS /MSG:DELD200'"
  press Enter
  pid=""
  for i in $(seq 600); do
    pid=$(own_process "$BIN/bx-sweep")
    [ -n "$pid" ] && [ -e MSGS.new ] && break
    sleep 0.05
  done
  [ -n "$pid" ] || fail "SIG$signal: the purge never started"
  wait_screen "Purging  MSGS"
  kill "-$signal" "$pid"
  number=$(kill -l "$signal")
  # The shell's prompt again, then the run's status (a shell stops a command
  # list at a child ended by SIGINT, so it is asked for on its own).
  wait_screen "$PROMPT"
  type_text 'echo status=$?'
  press Enter
  wait_screen "status=$((128 + number))"
  [ "$(screen_state)" = "1 0,24" ] || fail "SIG$signal: cursor or scroll region not restored: $(screen_state)"
  keyboard_mode
  [ ! -e MSGS.new ] || fail "SIG$signal: MSGS.new stayed"
  cmp -s MSGS MSGS.original || fail "SIG$signal: the message file is not whole"
done
finish
