# The user purge on a generated users file: a rebuild and a pack in place of
# the same file, byte for byte in remote output, in the log and in the files;
# every class boundary; the kept users found again by the name checks.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"
. "$SRC/tests/e2e/bxsweep_users/helpers.bash"

# 20 slots. Levels: 10 is the minimum logon security, 100 the exempt level.
# JANE ROE's home slot is ACE ACTIVE's (20): the host put her one step on.
KEPT=("LOU LOCKED,10,500" "ANN EXEMPT,100,500" "ACE ACTIVE,50,90" "JANE ROE,50,0")
users USERS --slots 20 "1:NEWUSER" "2:DELETED" "OLD TIMER,50,91" "${KEPT[0]}" "10:BAD DATE,50,12/01/26" \
  "11:NEARLY LOCKED,11,91" "12:NEARLY EXEMPT,99,91" "${KEPT[1]}" "${KEPT[2]}" "${KEPT[3]}" --print-slots > slots
printf '%s\n' "1 NEWUSER" "2 DELETED" "3 OLD TIMER" "9 LOU LOCKED" "10 BAD DATE" "11 NEARLY LOCKED" \
  "12 NEARLY EXEMPT" "15 ANN EXEMPT" "20 ACE ACTIVE" "17 JANE ROE" > expected.out
expect_output "the host's placement of the users" slots
cp USERS ORIGINAL
messages MSGS a3
cp MSGS MSGS.ORIGINAL

# Rebuild: every kept user is shown with its new slot; JANE ROE comes first
# now and takes slot 20, so ACE ACTIVE goes one step on, to 17.
sweep USERS /USR:DELD90 LOG REMOTE/10/100 '(MSGS)' > out
copied() { slot_line "$1" "$2"; printf ' Copied...    '; }
{
  start_screen
  user_banner USERS
  printf 'Bldg new USER file\r'
  copied 9 "LOU LOCKED"; printf 'searching 9to pos#   9,  1 srch(s)\r\n'
  copied 15 "ANN EXEMPT"; printf 'searching 15to pos#  15,  1 srch(s)\r\n'
  copied 17 "JANE ROE"; printf 'searching 20to pos#  20,  1 srch(s)\r\n'
  copied 20 "ACE ACTIVE"; printf 'searching 20searching 17to pos#  17,  2 srch(s)\r\n'
  lines "" "users: 2 Active,  1 Exempt,  1 Locked-Out,  3 Purged,  15 Avl" ""
} > expected.out
expect_output "rebuild on the console" out
{
  lines "10:00:00 ON 12-12-2026" "USERS /USR:DELD90 LOG REMOTE/10/100 (MSGS)" \
    "USERS /USR:DELD90 LOG REMOTE /10 /100 (MSGS)"
  slot_line 3 "OLD TIMER"; printf '      Purged...  91 days since 09-12-26\r\n'
  slot_line 9 "LOU LOCKED"; printf ' Copied...    to pos#   9,  1 srch(s)\r\n'
  slot_line 11 "NEARLY LOCKED"; printf '      Purged...  91 days since 09-12-26\r\n'
  slot_line 12 "NEARLY EXEMPT"; printf '      Purged...  91 days since 09-12-26\r\n'
  slot_line 15 "ANN EXEMPT"; printf ' Copied...    to pos#  15,  1 srch(s)\r\n'
  lines "users: 2 Active,  1 Exempt,  1 Locked-Out,  3 Purged,  15 Avl" " "
} > expected.out
expect_output "rebuild in the log: exempt, locked-out and purged users" b-sweep.log
# The same records, unchanged, in the slots the hash gives in a blank table.
users REBUILT --slots 20 "9:${KEPT[0]}" "15:${KEPT[1]}" "17:${KEPT[2]}" "20:${KEPT[3]}"
expect_same REBUILT USERS "rebuild: the kept users where the hash puts them"
expect_same ORIGINAL USERS.old "rebuild: the users file kept as the backup"
[ ! -e USERS.new ] || fail "rebuild left the new file"
# Four users kept, plus one: " 5" over positions 57-58, 59-61 as they were.
cp MSGS.ORIGINAL expected.msgs
printf ' 5' | dd of=expected.msgs bs=1 seek=56 conv=notrunc status=none
expect_same expected.msgs MSGS "the message file's user count at its own width"
cp USERS REBUILT_BY_SWEEP

# Pack in place of the same file: leavers and the invalid record become
# deleted-user markers at level 9 (one below the minimum), stamped 10:00.
cp ORIGINAL USERS
rm -f b-sweep.log USERS.old
sweep USERS /USR:DELD90 PIP LOG REMOTE/10/100 > out
{
  start_screen
  user_banner USERS
  slot_line 3 "OLD TIMER"; printf '      Purged...  91 days since 09-12-26\r\n'
  slot_line 9 "LOU LOCKED"; printf ' Retained...     /Locked-out \r\n'
  slot_line 11 "NEARLY LOCKED"; printf '      Purged...  91 days since 09-12-26\r\n'
  slot_line 12 "NEARLY EXEMPT"; printf '      Purged...  91 days since 09-12-26\r\n'
  slot_line 15 "ANN EXEMPT"; printf ' Retained...     /Exempt     \r\n'
  lines "" "users: 2 Active,  1 Exempt,  1 Locked-Out,  3 Purged,  15 Avl" ""
} > expected.out
expect_output "pack in place on the console" out
{
  lines "10:00:00 ON 12-12-2026" "USERS /USR:DELD90 PIP LOG REMOTE/10/100" "USERS /USR:DELD90 PIP LOG REMOTE /10 /100"
  tail -c +$(($(start_screen | wc -c) + $(user_banner USERS | wc -c) + 1)) out | head -n 5
  lines "users: 2 Active,  1 Exempt,  1 Locked-Out,  3 Purged,  15 Avl" " "
} > expected.out
expect_output "pack in place in the log" b-sweep.log
{
  records ORIGINAL 1 2
  marker 9 10:00
  records ORIGINAL 4 6
  marker 9 10:00; marker 9 10:00; marker 9 10:00
  records ORIGINAL 13 8
} > expected.users
expect_same expected.users USERS "pack in place: markers over the leavers, the rest unchanged"
[ ! -e USERS.old ] && [ ! -e USERS.new ] || fail "pack in place made a backup or a new file"
[ "$(names USERS)" = "$(names REBUILT_BY_SWEEP)" ] || fail "rebuild and pack in place keep different users"
[ "$(names USERS | wc -l)" = 4 ] || fail "expected 4 kept users"

# The kept users are found again by the name lookup, in both files: messages
# to them stay, the one to OLD TIMER goes.
messages TO a2 a2 a2 a2 a2
set_names TO 6 SYSOP "LOU LOCKED"
set_names TO 8 SYSOP "ANN EXEMPT"
set_names TO 10 SYSOP "ACE ACTIVE"
set_names TO 12 SYSOP "JANE ROE"
set_names TO 14 SYSOP "OLD TIMER"
{
  start_screen
  purge_banner TO
  printf 'Bldg new MSG file\r'
  lines "Msg #    1 Copied..." "Msg #    2 Copied..." "Msg #    3 Copied..." "Msg #    4 Copied..." \
    "Msg #    5          Purged...   RNR . OLD TIMER"
  printf '    Writing Buffer to disk...\r%29s\r\r\n' ''
  printf 'Working ...\r'
  lines "MSGS: 4 Act, 496 Avl, 1 Purged.  MSG RECS: 22 Avl, 8 Used, 2 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 35"
} > expected.out
for file in USERS REBUILT_BY_SWEEP; do
  cp TO MSGS
  sed -i "s/^Purging  TO /Purging  MSGS /" expected.out
  sweep MSGS /MSG:K REMOTE "//NT($file)" > out
  expect_output "addressees looked up in $file" out
done

finish
