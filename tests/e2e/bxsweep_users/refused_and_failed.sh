# User purges that do not run, or run and are not applied: the users file
# always stays as it was, and the output says why, byte for byte.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"
. "$SRC/tests/e2e/bxsweep_users/helpers.bash"

users USERS --slots 20 "OLD TIMER,50,91" "ANN EXEMPT,100,500" "JANE ROE,50,0"
cp USERS ORIGINAL
messages MSGS a3
cp MSGS MSGS.ORIGINAL
unchanged() {
  expect_same ORIGINAL USERS "$1: the users file as it was"
  expect_same MSGS.ORIGINAL MSGS "$1: the message file as it was"
  [ ! -e USERS.new ] && [ ! -e USERS.old ] || fail "$1: a new file or a backup is left"
}

# Refused: no days, an exempt level not above the minimum, or no message
# file where group3 names one (which also takes the exempt level away).
while IFS='|' read -r label command; do
  rm -f b-sweep.log
  # shellcheck disable=SC2086
  sweep $command > out < /dev/null
  {
    start_screen
    case "$label" in
      missing*) lines "" "Msg file update .. Improper command format or file not found" ;;
    esac
    user_banner USERS
    case "$command" in *PIP*) ;; *) printf 'Bldg new USER file\r' ;; esac
    refusal
    case "$label" in missing*) usage_text ;; esac
  } > expected.out
  expect_output "refused, $label" out
  { head -n 3 b-sweep.log; refusal; lines " "; } > expected.out
  expect_output "refused, $label: the log" b-sweep.log
  unchanged "refused, $label"
  [ ! -e NOMSGS ] || fail "refused, $label: the missing message file was made"
done <<'RUNS'
no DELD|USERS /USR:LOG REMOTE/10/100 (MSGS)
DELD without digits|USERS /USR:DELD LOG REMOTE/10/100 (MSGS)
exempt level equal to the minimum|USERS /USR:DELD90 LOG REMOTE/10/10 (MSGS)
exempt level below the minimum|USERS /USR:DELD90 PIP LOG REMOTE/100/10 (MSGS)
missing message file|USERS /USR:DELD90 LOG REMOTE/10/100 (NOMSGS)
RUNS

# A users file whose backup name is its own: nothing is deleted or made.
cp ORIGINAL USERS.OLD
sweep USERS.OLD /USR:DELD90 REMOTE/10/100 > out
{
  start_screen
  user_banner USERS.OLD
  lines "ABORTING PURGE ... the file  USERS.OLD  has the name of its own backup (.old) or new file (.new); rename it before purging" ""
  refusal
} > expected.out
expect_output "users file named like its backup" out
expect_same ORIGINAL USERS.OLD "users file named like its backup: unchanged"
rm USERS.OLD

# No room for the new file: the users file stays, and a line says so.
(ulimit -f 2; sweep USERS /USR:DELD90 LOG REMOTE/10/100 '(MSGS)' > out)
{
  start_screen
  user_banner USERS
  printf 'Bldg new USER file\r'
  lines "" "-- Purge not applied (new file error 61):  USERS  left as it was --" ""
} > expected.out
expect_output "full disk while building the new file" out
unchanged "full disk"
grep -q -- "-- Purge not applied (new file error 61):  USERS  left as it was --" b-sweep.log ||
  fail "full disk: the line is not in the log"

# Two users whose paths never leave slot 4 of 7 (a step of 0): the second
# cannot be placed, so nothing is applied.
users SMALL --slots 7 "4:AF,50,0" "5:HF,50,0"
cp SMALL SMALL.ORIGINAL
sweep SMALL /USR:DELD90 REMOTE/10/100 '(MSGS)' > out
{
  start_screen
  user_banner SMALL
  printf 'Bldg new USER file\r'
  slot_line 4 AF; printf ' Copied...    searching 4to pos#  4,  1 srch(s)\r\n'
  slot_line 5 HF; printf ' Copied...    '
  printf 'searching 4%.0s' 1 2 3 4 5 6 7
  printf 'no free slot, 7 srch(s)\r\n'
  lines "" "-- Purge not applied (no free slot for HF):  SMALL  left as it was --" ""
} > expected.out
expect_output "a user without a place" out
expect_same SMALL.ORIGINAL SMALL "a user without a place: the users file as it was"
expect_same MSGS.ORIGINAL MSGS "a user without a place: the message file as it was"
[ ! -e SMALL.new ] && [ ! -e SMALL.old ] || fail "a user without a place: a new file or a backup is left"

# An empty users file: nothing to purge, nothing hangs.
: > EMPTY
sweep EMPTY /USR:DELD90 REMOTE K/10/100 '(MSGS)' > out
{
  start_screen
  user_banner EMPTY
  printf 'Bldg new USER file\r'
  lines "" "users: 0 Active,  0 Exempt,  0 Locked-Out,  0 Purged,  0 Avl" ""
} > expected.out
expect_output "empty users file" out
[ ! -s EMPTY ] && [ ! -e EMPTY.old ] || fail "empty users file: changed, or a backup left"
[ "$(record MSGS 1 | cut -c57-61)" = " 12  " ] || fail "empty users file: the user count is not 1"

finish
