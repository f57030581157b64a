# The converter in a real terminal (tmux, 80x25): the title frame, the entry
# labels, a refused version answer with the bell, 17.2b accepted, the
# confirmation loop back to the first field, the progress lines and
# FINISHED., and the terminal as it was after the program ends.
. "$SRC/tests/e2e/lib.sh"

SOCKET="defmorph-e2e-$$"
trap 'tmux -L "$SOCKET" kill-server 2>/dev/null || true; rm -rf "$WORK"' EXIT
t() { tmux -L "$SOCKET" "$@"; }

screen() { t capture-pane -p -t main > screen.txt; }
row() { sed -n "${1}p" screen.txt; }
# wait_for TEXT: until the screen shows it (10 seconds at most).
wait_for() {
  for _ in $(seq 100); do
    screen
    if grep -qF -- "$1" screen.txt; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $1"
  cat screen.txt >&2
  return 1
}
# wait_row N TEXT: until row N reads exactly TEXT (trailing blanks dropped).
wait_row() {
  for _ in $(seq 100); do
    screen
    [ "$(row "$1" | sed 's/ *$//')" = "$2" ] && return 0
    sleep 0.1
  done
  fail "row $1 is '$(row "$1")', not '$2'"
  return 1
}
# A row inside the title frame: columns 6 to 72 hold TEXT.
framed() { printf '    ║%-67s║' "$1"; }
answer() { t send-keys -t main -l "$1"; t send-keys -t main Enter; }

"$BIN/make-config" 17.2B > old.cfg
t -f /dev/null new-session -d -s main -x 80 -y 25 -c "$WORK" \
  "'$BIN/defmorph'; stty -a > stty.txt; echo EXITED; sleep 600"
t set-option -t main monitor-bell on > /dev/null

bar=$(printf '═%.0s' $(seq 67))
inside=$(printf '%67s' '')
wait_for "Press any key to continue"
[ "$(row 1)" = "    ╔${bar}╗" ] || fail "top edge: $(row 1)"
[ "$(row 18)" = "    ╚${bar}╝" ] || fail "bottom edge: $(row 18)"
[ "$(row 2)" = "    ║            VORLAND VERSION 17.3 CONFIGURATION CONVERSION          ║" ] || fail "title: $(row 2)"
[ "$(row 8)" = "    ║${inside}║" ] || fail "the sixth notice line: $(row 8)"
[ "$(row 17)" = "    ║                     Press any key to continue                     ║" ] || fail "status: $(row 17)"

t send-keys -t main x
wait_for "Enter the name of your existing VORLAND CONFIGURATION FILE"
wait_row 4 "$(framed "      Name of INPUT FILE:")"
[ "$(row 5)" = "$(framed "   Version of INPUT FILE:")" ] || fail "label row 5: $(row 5)"
[ "$(row 6)" = "$(framed "     Name of OUTPUT file:")" ] || fail "label row 6: $(row 6)"
[ "$(row 3)" = "    ║${inside}║" ] || fail "the notice is not cleared: $(row 3)"

answer old.cfg
wait_for "Valid versions: 14.1D, 15.1A/B/C, 16.1A, 17.1A/B/C/D 17.2A/B"
[ "$(t display -p -t main '#{window_bell_flag}')" = 0 ] || fail "a bell before any refused answer"
answer 17.2
wait_row 5 "$(framed "   Version of INPUT FILE:")"
# The bell may reach tmux a moment after the redrawn row: poll for it.
for _ in $(seq 50); do
  [ "$(t display -p -t main '#{window_bell_flag}')" = 1 ] && break
  sleep 0.1
done
[ "$(t display -p -t main '#{window_bell_flag}')" = 1 ] || fail "no bell for the refused 17.2"
answer 17.2b
wait_for "Enter the name of the output VORLAND version 17.3 FILE"
row 5 | grep -q "Version of INPUT FILE: 17.2b " || fail "accepted version not shown: $(row 5)"
answer new.cfg
wait_for "Is everything correct (Y or N)? "
[ "$(row 17)" = "    ║${inside}║" ] || fail "status line not blanked: $(row 17)"

# A refused confirmation goes back to the first field.
answer n
wait_row 4 "$(framed "      Name of INPUT FILE:")"
grep -qF "Enter the name of your existing VORLAND CONFIGURATION FILE" screen.txt || fail "first field not asked again"
answer old.cfg
wait_for "Valid versions"
answer 17.2B
wait_for "Enter the name of the output"
answer new.cfg
wait_for "Is everything correct"
answer y
wait_for EXITED

row 10 | grep -q '^    ║   READING DATA\.\.\.\. ' || fail "row 10: $(row 10)"
row 11 | grep -q '^    ║   CONVERTING DATA\.\.\. ' || fail "row 11: $(row 11)"
row 12 | grep -q '^    ║   WRITING DATA\.\.\. ' || fail "row 12: $(row 12)"
row 13 | grep -q '^    ║   FINISHED\. ' || fail "row 13: $(row 13)"
[ "$(row 22)" = "EXITED" ] || fail "the shell does not go on at row 22: '$(row 22)'"
[ "$(t display -p -t main '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
grep -q ' icanon' stty.txt && grep -q ' echo ' stty.txt || fail "terminal modes not restored: $(grep -o '.icanon\|.echo ' stty.txt | tr '\n' ' ')"
head -c 7 new.cfg | grep -qF '"17.3",' || fail "new.cfg not converted"
finish
