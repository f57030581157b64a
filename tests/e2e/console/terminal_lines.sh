# Scrolling output on a real terminal (tmux, 80x25): rows 1-24 scroll, the
# status row 25 stays, a progress text stepped back with code 29 is
# overwritten, and a question is answered by a typed line.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/console/tmux.bash"

screen_start
type_text "$BIN/screen-demo lines"
press Enter
wait_screen "A to abort, anything else runs?"

[ "$(screen_row 1)" = "Message 9 kept" ] || fail "row 1: $(screen_row 1)"
[ "$(screen_row 22)" = "Message 30 kept" ] || fail "row 22: $(screen_row 22)"
[ "$(screen_row 23)" = "30 messages kept" ] || fail "row 23 (progress texts overwritten): $(screen_row 23)"
[ "$(screen_row 24)" = "A to abort, anything else runs?" ] || fail "row 24: $(screen_row 24)"
[ "$(screen_row 25)" = "Purging  DEMO  with  screen-demo" ] || fail "status row: $(screen_row 25)"
[ "$(screen_cursor)" = "24,33" ] || fail "cursor at $(screen_cursor)"

type_text "go on"
press Enter
wait_screen "Answer was [go on]"
[ "$(screen_row 21)" = "30 messages kept" ] || fail "row 21 after the answer: $(screen_row 21)"
[ "$(screen_row 22)" = "A to abort, anything else runs? go on" ] || fail "answer row: $(screen_row 22)"
[ "$(screen_row 23)" = "Answer was [go on]" ] || fail "row 23: $(screen_row 23)"
wait_row 24 "$PROMPT"
[ "$(screen_row 25)" = "Purging  DEMO  with  screen-demo" ] || fail "status row after exit: $(screen_row 25)"
[ "$(screen_state)" = "1 0,24" ] || fail "cursor or scroll region not restored: $(screen_state)"

finish
