# The scan report, the two limits and the recovery of killed messages through
# the real program: screen bytes in remote output, log lines and the files.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"
. "$SRC/tests/e2e/bxsweep_message_options/helpers.bash"

# SCAN: four active and two killed messages around a damaged record, with
# room for three: counts, records and the warning, shown and logged; the file
# is not touched.
messages MSGS --max 3 a3 k2 a4 x a2 k3 a2
cp MSGS MSGS.orig
sweep MSGS /MSG:SCAN ABORT PIP LOG REMOTE > out
{
  start_screen
  purge_banner MSGS
  lines "" "MSGS: 4 Act,-3 Avl, 2 Killed.  MSG RECS: 20 Avl, 17 Used, 4.25 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 3, RECORDS: 42" \
    "" "*** WARNING -- Active Msgs Excede Maximum Allowed ***" ""
} > expected.out
expect_output "scan report with the warning" out
expect_same MSGS.orig MSGS "scan: file unchanged"
{
  lines "10:00:00 ON 12-12-2026" "MSGS /MSG:SCAN ABORT PIP LOG REMOTE" "MSGS /MSG:SCAN ABORT PIP LOG REMOTE / /" \
    "MSGS: 4 Act,-3 Avl, 2 Killed.  MSG RECS: 20 Avl, 17 Used, 4.25 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 3, RECORDS: 42" \
    "*** WARNING -- Active Msgs Excede Maximum Allowed ***" " "
} > expected.out
expect_output "scan report in the log" b-sweep.log

# EXPM0900 on a message area of 3000 records: room for 600 at most.
messages MSGS --total 3005 a3
cp MSGS MSGS.orig
sweep MSGS /MSG:EXPM0900 PIP REMOTE > out
{
  start_screen
  purge_banner MSGS
  lines "" "MSGS: 1 Act, 499 Avl, 0 Killed.  MSG RECS: 2997 Avl, 3 Used, 3 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 3005" \
    "Message File now expanded to 600 msgs" "Msg #    1 Retained..." ""
  printf 'Working ...\r'
  lines "MSGS: 1 Act, 599 Avl, 0 Purged.  MSG RECS: 2997 Avl, 3 Used, 3 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 600, RECORDS: 3005"
} > expected.out
expect_output "message limit capped" out
{ control_with MSGS.orig 89 600; tail -c +129 MSGS.orig; } > EXPECTED
expect_same EXPECTED MSGS "message limit: the control record"

# EXPR00040 on a file of 30 records, packed in place: records 31 to 40 are
# copies of the control record as it was; the killed message goes.
messages MSGS --total 30 a3 k2
cp MSGS MSGS.orig
sweep MSGS /MSG:EXPR00040 PIP REMOTE > out
{
  start_screen
  purge_banner MSGS
  lines "" "MSGS: 1 Act, 498 Avl, 1 Killed.  MSG RECS: 20 Avl, 5 Used, 5 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 30" \
    "Message File now expanded to 40 records" \
    "Msg #    1 Retained..." "Msg #    2          Purged...   msg has been killed" ""
  printf 'Working ...\r'
  lines "MSGS: 1 Act, 499 Avl, 1 Purged.  MSG RECS: 32 Avl, 3 Used, 3 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 40"
} > expected.out
expect_output "record limit" out
{
  control_with MSGS.orig 75 9 82 40
  records MSGS.orig 2 7
  blanks 2
  records MSGS.orig 11 20
  for r in $(seq 31 40); do record MSGS.orig 1; done
} > EXPECTED
expect_same EXPECTED MSGS "record limit: the file grown by copies of record 1"

# RCVR with three killed messages: each recovered, then a second scan; the
# copy carries them as active messages, and so does the backup.
messages MSGS --total 40 a2 k3 a2 k2 k4
messages EXPECTED --total 40 a2 a3 a2 a2 a4
rm b-sweep.log
sweep MSGS /MSG:RCVR LOG REMOTE > out
{
  start_screen
  purge_banner MSGS
  lines "" "MSGS: 2 Act, 495 Avl, 3 Killed.  MSG RECS: 22 Avl, 13 Used, 6.5 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 40" \
    "Msg # 2 recovered" "Msg # 4 recovered" "Msg # 5 recovered" "" \
    "" "MSGS: 5 Act, 495 Avl, 0 Killed.  MSG RECS: 22 Avl, 13 Used, 2.6 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 40"
  printf 'Bldg new MSG file\r'
  lines "Msg #    1 Copied..." "Msg #    2 Copied..." "Msg #    3 Copied..." "Msg #    4 Copied..." \
    "Msg #    5 Copied..."
  printf '%s\r\n' "$WIPE"
  printf 'Working ...\r'
  lines "MSGS: 5 Act, 495 Avl, 0 Purged.  MSG RECS: 22 Avl, 13 Used, 2.6 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 40"
} > expected.out
expect_output "recovery of three killed messages" out
expect_same EXPECTED MSGS "recovery: the rebuilt file"
expect_same EXPECTED MSGS.old "recovery: the backup, recovered in place"
{
  lines "10:00:00 ON 12-12-2026" "MSGS /MSG:RCVR LOG REMOTE" "MSGS /MSG:RCVR LOG REMOTE / /" \
    "MSGS: 2 Act, 495 Avl, 3 Killed.  MSG RECS: 22 Avl, 13 Used, 6.5 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 40" \
    "Msg # 2 recovered" "Msg # 4 recovered" "Msg # 5 recovered" \
    "MSGS: 5 Act, 495 Avl, 0 Killed.  MSG RECS: 22 Avl, 13 Used, 2.6 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 40" \
    "MSGS: 5 Act, 495 Avl, 0 Purged.  MSG RECS: 22 Avl, 13 Used, 2.6 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 40" " "
} > expected.out
expect_output "recovery in the log" b-sweep.log

# EXPR past a full disk: the file stops growing where the disk gave out and
# the limit says so.
messages MSGS --total 30 a3
cp MSGS MSGS.orig
(ulimit -f 5; sweep MSGS /MSG:EXPR00060 ABORT PIP REMOTE > out)
{
  start_screen
  purge_banner MSGS
  lines "" "MSGS: 1 Act, 499 Avl, 0 Killed.  MSG RECS: 22 Avl, 3 Used, 3 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 30" \
    "" " -- Error 61 acurred in line  0" \
    " --  Unrecoverable error  61 acurred on line 0 in the BSWEEP subprogram" \
    "Message File now expanded to 40 records"
} > expected.out
expect_output "record limit on a full disk" out
{
  control_with MSGS.orig 82 40
  records MSGS.orig 2 29
  for r in $(seq 31 40); do record MSGS.orig 1; done
} > EXPECTED
expect_same EXPECTED MSGS "record limit on a full disk: the file"

finish
