# A positioned screen on a real terminal (tmux, 80x25): a double-line frame,
# a label, an answer typed with a correction, a key press, and the terminal
# handed back clean: the prompt where the program left the cursor, the
# keyboard in its ordinary mode, the cursor shown, no scroll region left.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/console/tmux.bash"

FRAME_TOP="    ╔$(printf '═%.0s' {1..48})╗"
FRAME_BOTTOM="    ╚$(printf '═%.0s' {1..48})╝"
row_of() { printf '    ║%s%*s║' "$1" $((48 - ${#1})) ''; }  # ${#1} counts characters

screen_start
type_text "$BIN/screen-demo form"
press Enter
wait_screen "Name of INPUT FILE:"

[ "$(screen_row 1)" = "$FRAME_TOP" ] || fail "top of the frame: $(screen_row 1)"
[ "$(screen_row 10)" = "$FRAME_BOTTOM" ] || fail "bottom of the frame: $(screen_row 10)"
[ "$(screen_row 2)" = "$(row_of ' SCREEN DEMO ä ░▒▓')" ] || fail "title row: $(screen_row 2)"
[ "$(screen_row 4)" = "$(row_of '  Name of INPUT FILE:')" ] || fail "label row: $(screen_row 4)"
[ "$(screen_cursor)" = "4,29" ] || fail "answer cursor at $(screen_cursor)"
[ "$(screen_row 11)" = "" ] || fail "row 11 not blank: $(screen_row 11)"

type_text "hellx"
press BSpace
type_text "o"
press Enter
wait_screen "You typed: hello"
[ "$(screen_row 4)" = "$(row_of '  Name of INPUT FILE:  hello')" ] || fail "typed answer: $(screen_row 4)"
[ "$(screen_row 9)" = "$(row_of '  Press any key')" ] || fail "key row: $(screen_row 9)"
[ "$(screen_state)" = "0 0,24" ] || fail "cursor not hidden while waiting: $(screen_state)"

press q
wait_row 22 "$PROMPT"
[ "$(screen_row 4)" = "$(row_of '  Name of INPUT FILE:  hello')" ] || fail "screen not kept after exit"
[ "$(screen_state)" = "1 0,24" ] || fail "cursor or scroll region not restored: $(screen_state)"
keyboard_mode

finish
