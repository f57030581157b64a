# The message purge on generated files: what it shows, byte for byte in
# remote output, and what the file holds afterwards, compared with a file
# generated with only the surviving messages.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"

WIPE=$(printf '    Writing Buffer to disk...\r%29s\r' '')

# A mixed file: killed, old, damaged, marked. Copy mode shows every decision.
messages MSGS --seed 3 --total 40 a3 k2 a4~40 x a5 m2~10 k3 a2
messages SURVIVORS --seed 3 --total 40 a3#1 a5#4 m2~10#5 a2#7
cp MSGS MIXED
sweep MSGS /MSG:DELD30 LOG REMOTE > out
{
  start_screen
  purge_banner MSGS
  printf 'Bldg new MSG file\r'
  lines "Msg #    1 Copied..." \
    "Msg #    2          Purged...   msg has been killed" \
    "Msg #    3          Purged...   msg is over 30 days old" \
    "" "Record  15 Bad  &   Purged..." "" \
    "Msg #    4 Copied..." \
    "Msg #*   5 Copied..." \
    "Msg #    6          Purged...   msg has been killed" \
    "Msg #    7 Copied..."
  printf '%s\r\n' "$WIPE"
  printf 'Working ...\r'
  lines "MSGS: 4 Act, 496 Avl, 3 Purged.  MSG RECS: 23 Avl, 12 Used, 3 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 40"
} > expected.out
expect_output "copy-mode purge" out
expect_same SURVIVORS MSGS "copy mode: the survivors byte for byte, the rest blank"
expect_same MIXED MSGS.old "copy mode: the purged file kept as the backup"
[ ! -e MSGS.new ] || fail "copy mode left the new file"
{
  lines "10:00:00 ON 12-12-2026" "MSGS /MSG:DELD30 LOG REMOTE" "MSGS /MSG:DELD30 LOG REMOTE / /" \
    "Msg #    2          Purged...   msg has been killed" \
    "Msg #    3          Purged...   msg is over 30 days old" \
    "Msg #    6          Purged...   msg has been killed" \
    "MSGS: 4 Act, 496 Avl, 3 Purged.  MSG RECS: 23 Avl, 12 Used, 3 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 40" " "
} > expected.out
expect_output "log of the purge" b-sweep.log

# The same file packed in place gives the same file.
cp MIXED MSGS
sweep MSGS /MSG:DELD30PIP REMOTE > /dev/null
expect_same SURVIVORS MSGS "pack in place: the same survivors as copy mode"
[ ! -e MSGS.new ] || fail "pack in place made a new file"

# With K the backup goes; the one of an earlier run went first anyway.
cp MIXED MSGS
echo "earlier backup" > MSGS.old
sweep MSGS /MSG:DELD30 K REMOTE > /dev/null
expect_same SURVIVORS MSGS "K: the survivors"
[ ! -e MSGS.old ] || fail "K left the backup"

# A realistic file of a few hundred messages: copy mode and packing in place agree.
messages BIG --seed 11 --random 300
cp BIG BIG2
sweep BIG /MSG:DELD200 K > /dev/null
sweep BIG2 /MSG:DELD200 PIP > /dev/null
expect_same BIG BIG2 "random file: copy mode and pack in place"

# Only active messages, packed in place: every one retained, nothing moved.
messages ACTIVE a3 a2 a4
cp ACTIVE ACTIVE.orig
sweep ACTIVE /MSG:PIP REMOTE > out
{
  start_screen
  purge_banner ACTIVE
  lines "Msg #    1 Retained..." "Msg #    2 Retained..." "Msg #    3 Retained..." ""
  printf 'Working ...\r'
  lines "MSGS: 3 Act, 497 Avl, 0 Purged.  MSG RECS: 20 Avl, 9 Used, 3 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 34"
} > expected.out
expect_output "only active messages in place" out
expect_same ACTIVE.orig ACTIVE "only active messages in place: file unchanged"

# The same without PIP: every message copied to the same place.
sweep ACTIVE /MSG: REMOTE > out
expect_same ACTIVE.orig ACTIVE "only active messages copied: same records"

# A killed message between two active ones, packed in place.
messages MSGS --total 30 a3 k2 a4
messages SURVIVORS --total 30 a3#1 a4#3
sweep MSGS /MSG:PIP REMOTE > out
{
  start_screen
  purge_banner MSGS
  lines "Msg #    1 Retained..." "Msg #    2          Purged...   msg has been killed" "Msg #    3 Retained..."
  printf '%s\r\n\r\n' "$WIPE"
  printf 'Working ...\r'
  lines "MSGS: 2 Act, 498 Avl, 1 Purged.  MSG RECS: 18 Avl, 7 Used, 3.5 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 30"
} > expected.out
expect_output "killed between two, in place" out
expect_same SURVIVORS MSGS "killed between two: moved down, the rest blank"
[ "$(next_free MSGS)" = 13 ] || fail "killed between two: nextFreeRecord $(next_free MSGS), expected 13"

# The age boundary: 30 days old stays, 31 goes.
messages MSGS a2~30 a2~31
sweep MSGS /MSG:DELD030 REMOTE > out
{
  start_screen
  purge_banner MSGS
  printf 'Bldg new MSG file\r'
  lines "Msg #    1 Copied..." "Msg #    2          Purged...   msg is over 30 days old"
} > expected.out
head -c "$(wc -c < expected.out)" out > head.out
expect_output "age boundary" head.out

# Messages of 100 and 30 records: the buffer is written before the second.
messages MSGS a100 a30
cp MSGS MSGS.orig
sweep MSGS /MSG: REMOTE > out
{
  start_screen
  purge_banner MSGS
  printf 'Bldg new MSG file\r'
  lines "Msg #    1 Copied..." "Msg #    2 Copied..."
  printf '%s%s\r\n' "$WIPE" "$WIPE"
  printf 'Working ...\r'
  lines "MSGS: 2 Act, 498 Avl, 0 Purged.  MSG RECS: 20 Avl, 130 Used, 65 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 155"
} > expected.out
expect_output "100 and 30 records" out
expect_same MSGS.orig MSGS "100 and 30 records: copied intact"

# A message of 200 records goes through the 127-record buffer intact, also
# when it moves down in place.
messages MSGS a3 a200 a2
cp MSGS MSGS.orig
sweep MSGS /MSG: REMOTE > /dev/null
expect_same MSGS.orig MSGS "200 records copied"
messages MSGS --total 220 k2 a200 a2
messages SURVIVORS --total 220 a200#2 a2#3
sweep MSGS /MSG:PIP REMOTE > /dev/null
expect_same SURVIVORS MSGS "200 records moved in place"

# ABORT: the new file is prepared, nothing else happens.
messages MSGS k3 a2
cp MSGS MSGS.orig
sweep MSGS /MSG:ABORT REMOTE > out
{ start_screen; purge_banner MSGS; printf 'Bldg new MSG file\r'; } > expected.out
expect_output "abort" out
expect_same MSGS.orig MSGS "abort: file unchanged"

# Nothing left: the summary has no ratio.
messages MSGS k2 k3
sweep MSGS /MSG: REMOTE > out
{
  printf 'Working ...\r'
  lines "MSGS: 0 Act, 500 Avl, 2 Purged.  MSG RECS: 25 Avl, 0 Used" "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 30"
} > expected.out
tail -c "$(wc -c < expected.out)" out > tail.out
expect_output "summary without survivors" tail.out

finish
