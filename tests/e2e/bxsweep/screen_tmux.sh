# A purge on a real 80x25 terminal (tmux): the messages scroll in rows 1-24,
# progress texts are overwritten in place, the purge banner stands in the
# status row 25, and the terminal is handed back in its ordinary mode.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/console/tmux.bash"
. "$SRC/tests/e2e/bxsweep/helpers.bash"

messages MSGS --total 40 a3 k2 a4~40 a2

screen_start
# What the terminal receives: the status row is blanked when the run ends.
tm pipe-pane -o "cat > '$WORK/pane.raw'"
type_text "cd '$WORK' && DOSDRIVES='C=$WORK' faketime -f '$TODAY' '$BIN/bx-sweep' MSGS /MSG:DELD30; sleep 30"
press Enter
wait_screen "MAX  MSGS: 500, RECORDS: 40"

# The banner was drawn into row 25, and row 25 holds it or, once the run
# has ended, nothing.
grep -qF $'\e[25;1HPurging  MSGS  with  B-SWEEP v3.1  compiled  03-04-1989' pane.raw || fail "the banner was not drawn in the status row"
case "$(screen_row 25)" in "Purging  MSGS  with  B-SWEEP v3.1  compiled  03-04-1989" | "") ;; *) fail "status row: [$(screen_row 25)]" ;; esac
screen_text > screen.txt
for row in "Msg #    1 Copied..." \
  "Msg #    2          Purged...   msg has been killed" \
  "Msg #    3          Purged...   msg is over 30 days old" \
  "Msg #    4 Copied..." \
  "MSGS: 2 Act, 498 Avl, 2 Purged.  MSG RECS: 30 Avl, 5 Used, 2.5 RPM" \
  "NODE Records: 4 in file"; do
  grep -qxF -- "$row" screen.txt || { fail "screen row missing: $row"; cat screen.txt >&2; }
done
grep -q "Writing Buffer\|Working\|Bldg new" screen.txt && fail "a progress text was left on the screen"
[ "$(grep -c . screen.txt)" -le 25 ] || fail "more than 25 rows"

press C-c
wait_screen "$PROMPT"
keyboard_mode
finish
