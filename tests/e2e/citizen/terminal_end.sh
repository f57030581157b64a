# How a run leaves the terminal. At 80x25 and on a larger terminal the screen
# is drawn, and a purge ends with its status row blank and the shell's prompt
# on a fresh line below its last output. On a terminal too small for 80x25,
# with TERM=dumb, unset or unknown, or with DOSSCREEN=plain, the run writes
# exactly the plain lines that a pipe gets: no escape sequence, no line cut.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/console/tmux.bash"
. "$SRC/tests/e2e/bxsweep/helpers.bash"
command -v script >/dev/null || { echo "skipped: script (bsdutils) is not installed"; finish; exit 0; }

fresh() { rm -f MSGS MSGS.old MSGS.new; messages MSGS --total 40 a3 k2 a4~40 a2; }
# A tmux server of its own for each case (a server being killed can still
# hold the socket for a moment).
servers=0
use_server() {
  tm kill-server >/dev/null 2>&1 || true
  servers=$((servers + 1))
  TMUX_SOCKET="$WORK/tmux-$servers.sock"
}
RUN="faketime -f '$TODAY' '$BIN/bx-sweep' MSGS /MSG:DELD30"

# ---- 80x25 and 100x40: the screen, then a clean hand-over.
for size in 80x25 100x40; do
  fresh
  use_server "$size"
  tm -f /dev/null new-session -d -x "${size%x*}" -y "${size#*x}" \
    "env -i PATH='$PATH' HOME='$WORK' TERM=screen LC_ALL=C.UTF-8 PS1='$PROMPT' bash --norc --noprofile"
  wait_row 1 "$PROMPT"
  type_text "cd '$WORK' && DOSDRIVES='C=$WORK' $RUN"
  press Enter
  wait_screen "NODE Records: 4 in file"
  wait_screen "$PROMPT"
  screen_text > screen.txt
  last=$(grep -n . screen.txt | tail -n 1)
  row=${last%%:*}
  [ "$(screen_row "$row")" = "${PROMPT% }" ] || { fail "$size: the prompt is not the last line: $last"; cat screen.txt >&2; }
  row=${last%%:*}
  [ "$(screen_row $((row - 1)))" = "MAX  MSGS: 500, RECORDS: 40" ] ||
    fail "$size: the prompt is not on the line below the last output: $(screen_row $((row - 1)))"
  grep -q "Purging  MSGS  with" screen.txt || fail "$size: the purge banner is gone"
  [ "$(grep -c 'Purging  MSGS  with  B-SWEEP' screen.txt)" = 1 ] || fail "$size: the status row was left on screen"
  [ "$(screen_state)" = "1 0,$((${size#*x} - 1))" ] || fail "$size: cursor or scroll region not restored: $(screen_state)"
done

# ---- Plain line output: a small terminal, TERM dumb, unset or unknown, DOSSCREEN=plain.
fresh
faketime -f "$TODAY" "$BIN/bx-sweep" MSGS /MSG:DELD30 > piped.txt
[ -s piped.txt ] || fail "no piped output"
for case in "60x15 screen" "80x25 dumb" "80x25 -" "80x25 no-such-terminal" "80x25 screen DOSSCREEN=plain"; do
  read -r size term extra <<< "$case"
  fresh
  rm -f raw.txt
  env_term="TERM=$term"
  [ "$term" = "-" ] && env_term=""
  use_server "$case"
  tm -f /dev/null new-session -d -x "${size%x*}" -y "${size#*x}" \
    "cd '$WORK' && env -i PATH='$PATH' DOSDRIVES='C=$WORK' $env_term $extra script -q -e -c \"$RUN\" raw.txt; echo EXITED; sleep 30"
  wait_screen EXITED
  grep -q $'\e' raw.txt && fail "$case: escape sequences in the output"
  # The pseudo-terminal turns each LF into CR LF; otherwise the bytes are the pipe's.
  # script(1) frames the run with a line before and after it; the line on
  # stderr that says how the Command was understood shares the terminal.
  printf '%s\n' "$(tr -d '\r' < raw.txt | grep -v '^Script \(started\|done\) on ' | grep -v '^bx-sweep: understood: ')" > plain.txt
  expect_same piped.txt plain.txt "$case: not the plain lines of a pipe"
done

finish
