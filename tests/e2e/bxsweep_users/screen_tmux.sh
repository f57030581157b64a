# A user purge on a real 80x25 terminal (tmux): each kept user's line ends
# with its placement written over the slots searched, the banner stands in
# the status row 25, and no progress text is left behind.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/console/tmux.bash"
. "$SRC/tests/e2e/bxsweep/helpers.bash"
. "$SRC/tests/e2e/bxsweep_users/helpers.bash"

users USERS --slots 20 "OLD TIMER,50,91" "ACE ACTIVE,50,90" "JANE ROE,50,0"

screen_start
# What the terminal receives: the status row is blanked when the run ends.
tm pipe-pane -o "cat > '$WORK/pane.raw'"
type_text "cd '$WORK' && DOSDRIVES='C=$WORK' faketime -f '$TODAY' '$BIN/bx-sweep' USERS /USR:DELD90/10/100; sleep 30"
press Enter
wait_screen "Locked-Out"

# The banner was drawn into row 25, and row 25 holds it or, once the run
# has ended, nothing.
grep -qF $'\e[25;1HPurging  USERS  with  X-SWEEP V1.1  compiled  03-04-1989' pane.raw || fail "the banner was not drawn in the status row"
case "$(screen_row 25)" in "Purging  USERS  with  X-SWEEP V1.1  compiled  03-04-1989" | "") ;; *) fail "status row: [$(screen_row 25)]" ;; esac
screen_text > screen.txt
# 17: + 31 + 14 + 23 = 72 columns: one row each.
for row in "$(slot_line 17 "JANE ROE") Copied...    to pos#  20,  1 srch(s)" \
  "$(slot_line 20 "ACE ACTIVE") Copied...    to pos#  17,  2 srch(s)" \
  "users: 2 Active,  0 Exempt,  0 Locked-Out,  1 Purged,  17 Avl"; do
  grep -qxF -- "$row" screen.txt || { fail "screen row missing: $row"; cat screen.txt >&2; }
done
grep -q "searching\|Bldg new" screen.txt && fail "a progress text was left on the screen"

press C-c
wait_screen "$PROMPT"
keyboard_mode
finish
