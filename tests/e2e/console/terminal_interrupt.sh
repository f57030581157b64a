# Ctrl-C while a program waits for an answer on a real terminal (tmux,
# 80x25): the program ends as interrupted and leaves the terminal clean.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/console/tmux.bash"

screen_start
type_text "$BIN/screen-demo form"
press Enter
wait_screen "Name of INPUT FILE:"
type_text "half"
wait_screen "FILE:  half"
press C-c
wait_screen "$PROMPT"
# The prompt comes on a line of its own, below the answer being typed.
screen_row 4 | grep -qF "Name of INPUT FILE:  half" || fail "prompt over the answer row: $(screen_row 4)"
[ "$(screen_state)" = "1 0,24" ] || fail "cursor or scroll region not restored: $(screen_state)"
type_text "echo status=\$?"
press Enter
wait_screen "status=130"
keyboard_mode

finish
