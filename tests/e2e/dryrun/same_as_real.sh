# Report-only runs (-n) of a table of Commands against real runs of the same
# Commands on a copy of the same files: the same status, screen output and log
# lines, a report of the same removals, and afterwards every file of the
# folder byte-identical with the same time and the folder's listing unchanged.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"
. "$SRC/tests/e2e/bxsweep_users/helpers.bash"
. "$SRC/tests/e2e/dryrun/helpers.bash"

cd "$DATA"
messages MSGS --total 600 --random 80 > /dev/null
users USERS --slots 80 --random 50 > /dev/null
# Name checks: two users, four messages between them and others.
users NAMEUSERS --slots 50 "JOHN SMITH,50,0,130" "MARY JONES,50,0,100" > /dev/null
messages NAMED a2#101 a2#102 m2#120 a2#121 > /dev/null
set_names NAMED 6 "NOBODY" "MARY JONES"
set_names NAMED 8 "JOHN SMITH" "ALL"
set_names NAMED 10 "MARY JONES" "JOHN SMITH"
set_names NAMED 12 "JOHN SMITH" "NOBODY"
# What a real run would delete or append to.
printf 'an earlier backup\r\n' > MSGS.old
printf 'left by a stopped run' > MSGS.new
printf 'an earlier run\r\n' > b-sweep.log
printf '12\r\n17\r\n' > NUMS.TXT
ln -s MSGS LINKED
touch -d '2026-01-02 03:04:05' ./*
cd "$WORK"

while IFS='|' read -r label tail; do
  same_as_real "$label" -- "$tail"
  case $tail in *LOG*) removals_match "$label" ;; esac
  grep -q "^Command 1: $tail\$" report.out || fail "$label: no report of the Command"
done << 'TABLE'
age and kill, copy mode, backup kept|MSGS /MSG:DELD200 LOG
age and kill, copy mode, backup deleted|MSGS /MSG:DELD200 K LOG
through a symbolic link|LINKED /MSG:DELD200 LOG
packed in place by option|MSGS /MSG:DELD200 PIP LOG
exclusions by number, list and file|MSGS /MSG:DELD100 LOG/EL#5;7;9# EF#NUMS.TXT#
name checks|NAMED /MSG:LOG//NF NT O(NAMEUSERS)
scan and new limits|MSGS /MSG:SCAN EXPM0300 EXPR00650 LOG
recovery of killed messages|MSGS /MSG:RCVR PIP LOG
node records in place|MSGS /MSG:IN PIP LOG
node records, copy mode|MSGS /MSG:IN K LOG
given up (ABORT)|MSGS /MSG:DELD30 ABORT LOG
users rebuilt, message file counted|USERS /USR:DELD90 LOG/10/100 (MSGS)
users packed in place|USERS /USR:DELD90 PIP LOG/10/100
users refused|USERS /USR:LOG/10/100
remote output|MSGS /MSG:DELD60 REMOTE LOG
no file|NONE /MSG:DELD30 LOG
no command word|MSGS /DELD30
TABLE

# A control file: each Command sees what the ones before it would have done.
printf '%s\r\n' 'MSGS /MSG:RCVR LOG' 'MSGS /MSG:DELD100 K LOG' 'MSGS /MSG:SCAN LOG' \
  'USERS /USR:DELD90 LOG/10/100 (MSGS)' 'USERS /USR:DELD30 PIP LOG/10/100' > "$DATA/RUN.CTL"
touch -d '2026-01-02 03:04:05' "$DATA/RUN.CTL" "$DATA"
same_as_real "control file" -- RUN.CTL
removals_match "control file"
[ "$(grep -c '^Command [0-9]*: ' report.out)" = 5 ] || fail "control file: not five Commands reported"

# The report and the understood lines do not change a real run's stdout: the
# real run's own stdout was compared above; its stderr holds the same
# understood lines and nothing else.
expect_same dry.err real.err "control file: stderr of the report-only and the real run"
[ "$(grep -vc '^bx-sweep: understood: ' real.err)" = 0 ] || fail "control file: the real run wrote on stderr: $(cat real.err)"
[ "$(grep -c '^bx-sweep: understood: ' dry.err)" = 5 ] || fail "control file: not five understood lines"
finish
