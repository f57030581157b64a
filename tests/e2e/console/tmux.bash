# Screen tests under tmux: an 80x25 terminal running a plain shell. Source it
# after lib.sh. The server has its own socket in $WORK, so tests running side
# by side never meet, and it is killed when the script ends.
#
#   screen_start              start the terminal; the shell shows $PROMPT
#   type_text TEXT            type TEXT literally
#   press KEY...              send keys by tmux name (Enter, BSpace, C-c, q)
#   wait_screen TEXT          wait until the screen shows TEXT (fails after 20 s)
#   wait_row N PREFIX         wait until row N begins with PREFIX
#   screen_row N              row N (from 1), trailing blanks removed
#   screen_cursor             the cursor as "row,column" (from 1)
#   screen_state              cursor shown (1/0) and scroll region, "1 0,24"
#   keyboard_mode             after a program ended: the shell checks that
#                             the keyboard is back in line mode with echo
export LC_ALL=C.UTF-8
PROMPT='e2e$ '
TMUX_SOCKET="$WORK/tmux.sock"
tm() { tmux -S "$TMUX_SOCKET" "$@"; }
# The shell inside tmux lives in $WORK and may still be writing there for a
# moment after the server is told to stop: remove the folder with a retry, and
# never let the clean-up decide the test's outcome.
_screen_cleanup() {
  local i
  tm kill-server >/dev/null 2>&1 || true
  for ((i = 0; i < 20; i++)); do
    rm -rf "$WORK" 2>/dev/null && return 0
    sleep 0.1
  done
  return 0
}
trap '_screen_cleanup' EXIT

screen_start() {
  tm -f /dev/null new-session -d -x 80 -y 25 \
    "env -i PATH='$PATH' HOME='$WORK' TERM=screen LC_ALL=C.UTF-8 PS1='$PROMPT' bash --norc --noprofile"
  wait_row 1 "$PROMPT"
}
type_text() { tm send-keys -l "$1"; }
press() { tm send-keys "$@"; }
screen_text() { tm capture-pane -p; }
screen_row() { screen_text | sed -n "${1}p" | sed 's/ *$//'; }
screen_cursor() { tm display -p '#{e|+:#{cursor_y},1},#{e|+:#{cursor_x},1}'; }
screen_state() { tm display -p '#{cursor_flag} #{scroll_region_upper},#{scroll_region_lower}'; }

# _wait DESCRIPTION COMMAND...: polls COMMAND until it succeeds.
_wait() {
  local what=$1 i
  shift
  for ((i = 0; i < 400; i++)); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  fail "the screen never showed $what"
  screen_text >&2
  return 1
}
# The screen drops trailing blanks, so the texts looked for do too.
_trimmed() {
  local text=$1
  while [[ $text == *" " ]]; do text=${text% }; done
  printf '%s' "$text"
}
_shows() { screen_text | grep -qF -- "$(_trimmed "$1")"; }
_row_begins() { [[ "$(screen_row "$1")" == "$(_trimmed "$2")"* ]]; }
wait_screen() { _wait "\"$1\"" _shows "$1"; }
wait_row() { _wait "\"$2\" in row $1" _row_begins "$1" "$2"; }

keyboard_mode() {
  type_text "echo \"MODE:\$(stty -a | tr ' ' '\\n' | grep -x -e -icanon -e icanon -e -echo -e echo | tr '\\n' ' ')\""
  press Enter
  wait_screen "MODE:icanon echo"
}
