# The configuration file that is missing, and the "A to abort" question: on a
# real 80x25 terminal, piped, and with standard input at its end. Answering
# "A" (or having no keyboard left) touches no file; pressing only Enter runs.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/listweft/helpers.bash"

# Each terminal gets a server of its own: a server just told to stop may still
# hold its socket, and a new one started on that name can die with it.
SERVERS=0
SOCK="listweft-$$-0"
kill_servers() {
  local n
  for ((n = 1; n <= SERVERS; n++)); do
    tmux -L "listweft-$$-$n" kill-server 2>/dev/null || true
  done
}
trap 'kill_servers; rm -rf "$WORK"' EXIT

# snapshot: every file and folder with its checksum, the test's own *.txt left out.
snapshot() {
  local f
  for f in * files/*; do
    case $f in
      *.txt) ;;
      *) if [ -f "$f" ]; then md5sum "$f"; else echo "$f"; fi ;;
    esac
  done
}

# A missing configuration file: one line, nothing created.
snapshot > snap0.txt
if listweft nosuch.cfg > screen.txt; then fail "missing configuration file: exit status 0"; fi
expect_text "Missing configuration file NOSUCH.CFG
" screen.txt "missing configuration file screen"
snapshot > snap1.txt
expect_same snap0.txt snap1.txt "files after a missing configuration file"

mkdir files
echo x > files/one.arc
echo keep-names > FIDX.DEF
echo keep-locations > LIDX.DEF
config '/FILESPEC=C:\FILES'
snapshot > snap0.txt

# Piped answers: "a" and the end of standard input.
echo '  a ' | listweft > screen.txt || fail "answer a: exit status $?"
[ "$(tail -1 screen.txt)" = "A to abort, anything else runs?   a" ] || fail "answer a: last line"
if listweft < /dev/null > screen.txt; then fail "end of input: exit status 0"; fi
snapshot > snap1.txt
expect_same snap0.txt snap1.txt "files after answering a"

# The same question on a terminal of 80 columns and 25 rows.
start_screen() {
  rm -f exit.txt
  SERVERS=$((SERVERS + 1))
  SOCK="listweft-$$-$SERVERS"
  tmux -L "$SOCK" -f /dev/null new-session -d -x 80 -y 25 -s run \
    "cd '$WORK' && DOSDRIVES='C=$WORK' faketime '2026-12-12 10:00:00' '$BIN/listweft'; echo \$? > '$WORK/exit.txt'; sleep 60"
}
pane() { tmux -L "$SOCK" capture-pane -p -t run | sed 's/ *$//'; }
wait_for_text() {
  for _ in $(seq 1 300); do
    if pane | grep -qF "$1"; then return 0; fi
    sleep 0.1
  done
  fail "screen never showed: $1"
  pane >&2
}
wait_for_exit() {
  for _ in $(seq 1 300); do
    [ -s exit.txt ] && return 0
    sleep 0.1
  done
  fail "listweft did not end"
}

start_screen
wait_for_text "A to abort, anything else runs?"
printf '%s\n' \
  "LISTWEFT version 1.0  (c) VORL utilities, free for every VORLAND system" \
  "an VORL utility to make files for fast directory searches" \
  "" \
  "On this run" \
  "Overwriting data files" \
  "Configuration file used ....... LISTWEFT.CFG" \
  "Name of list of files ......... FIDX.DEF" \
  "Name of list of locations ..... LIDX.DEF" \
  "# of DOS directories to process 1" \
  "# of file lists to process .... 0" \
  "" \
  "A to abort, anything else runs?" > expected_pane.txt
for _ in $(seq 13 25); do echo; done >> expected_pane.txt
# The terminal may still be drawing: give it a moment to settle.
for _ in $(seq 1 50); do
  pane > pane.txt
  cmp -s expected_pane.txt pane.txt && break
  sleep 0.1
done
expect_same expected_pane.txt pane.txt "question on the terminal"
tmux -L "$SOCK" send-keys -t run A Enter
wait_for_exit
[ "$(cat exit.txt)" = 0 ] || fail "answer A on the terminal: exit status $(cat exit.txt)"
snapshot > snap1.txt
expect_same snap0.txt snap1.txt "files after answering A on the terminal"
tmux -L "$SOCK" kill-server

start_screen
wait_for_text "A to abort"
tmux -L "$SOCK" send-keys -t run Enter
wait_for_exit
wait_for_text "Processing filespec C:\\FILES"
name_rec ONE.ARC 1 > names.txt
expect_same names.txt FIDX.DEF "names after Enter on the terminal"

finish
