# The driver's error trap through the real program: the second file of a
# Command missing, a log that cannot be opened, each followed by the rest of
# the run and the usage text.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"

messages MSGS a3 a2
cp MSGS MSGS.orig

# The users file for the name comparison is missing: the purge runs without it.
sweep MSGS '/MSG:PIP REMOTE//NF(USERS)' > out
{
  start_screen
  lines "" "User file compare .. Improper command format or file not found"
  purge_banner MSGS
  lines "Msg #    1 Retained..." "Msg #    2 Retained..." ""
  printf 'Working ...\r'
  lines "MSGS: 2 Act, 498 Avl, 0 Purged.  MSG RECS: 20 Avl, 5 Used, 2.5 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 30"
  usage_text
} > expected.out
expect_output "missing users file of a name comparison" out
[ ! -e USERS ] || fail "the missing users file was created"
cmp -s MSGS MSGS.orig || fail "a purge of active messages in place changed the file"

# A ")" before the "(" names no file: the same message, and the users file
# of an earlier Command is not taken instead.
messages OLDUSERS a2
sweep MSGS '/MSG:PIP REMOTE//)NF(OLDUSERS' > out
expect_output "closing parenthesis first" out

# The message file to update of a user Command is missing.
printf '%1280s' '' > USERS
sweep USERS '/USR:DELD90 REMOTE//100 (NOMSGS)' > out
{
  start_screen
  lines "" "Msg file update .. Improper command format or file not found"
} > expected.out
head -c "$(wc -c < expected.out)" out > head.out
expect_output "missing message file of a user Command" head.out
[ ! -e NOMSGS ] || fail "the missing message file was created"
tail -c "$(usage_text | wc -c)" out > tail.out
usage_text > expected.out
expect_output "usage after a missing message file to update" tail.out

# The log cannot be opened (a folder holds its name): an unexpected error
# under 2020 ends the Command before its purge.
messages MSGS k2 a2
cp MSGS MSGS.orig
mkdir b-sweep.log
sweep MSGS /MSG:K LOG REMOTE > out
{ start_screen; lines "" "-- Unexspected error 75 acurred in line 2020" ""; usage_text; } > expected.out
expect_output "log that cannot be opened" out
cmp -s MSGS MSGS.orig || fail "the Command purged although its log failed"

finish
