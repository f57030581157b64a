# "IN" through the real program: every node record gets the empty node
# image, in the rebuilt file as well as in the backup, one line per node.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"
. "$SRC/tests/e2e/bxsweep_message_options/helpers.bash"

# Four node records (firstMessageRecord 6), copy mode.
messages MSGS --total 30 a3 k2
cp MSGS MSGS.orig
sweep MSGS /MSG:IN LOG REMOTE > out
{
  start_screen
  purge_banner MSGS
  printf 'Bldg new MSG file\r'
  lines "Node Reinitialization Option Selected" "Node Record 1 reinitialized" "Node Record 2 reinitialized" \
    "Node Record 3 reinitialized" "Node Record 4 reinitialized" "" \
    "Msg #    1 Copied..." "Msg #    2          Purged...   msg has been killed"
  printf '%s\r\n' "$WIPE"
  printf 'Working ...\r'
  lines "MSGS: 1 Act, 499 Avl, 1 Purged.  MSG RECS: 22 Avl, 3 Used, 3 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 30"
} > expected.out
expect_output "four node records" out
{
  control_with MSGS.orig 75 9
  for n in 1 2 3 4; do node_image; done
  records MSGS.orig 6 3
  blanks 22
} > EXPECTED
expect_same EXPECTED MSGS "four node records: the rebuilt file"
{
  record MSGS.orig 1
  for n in 1 2 3 4; do node_image; done
  records MSGS.orig 6 25
} > EXPECTED
expect_same EXPECTED MSGS.old "four node records: the backup"
! grep -q Node b-sweep.log || fail "node lines went to the log"

# The same packed in place: the file itself.
cp MSGS.orig MSGS
sweep MSGS /MSG:IN PIP REMOTE > /dev/null
{
  control_with MSGS.orig 75 9
  for n in 1 2 3 4; do node_image; done
  records MSGS.orig 6 3
  blanks 2
  records MSGS.orig 11 20
} > EXPECTED
expect_same EXPECTED MSGS "four node records packed in place"

# No node records (firstMessageRecord 2): the two lines only.
messages MSGS --nodes 0 --total 10 a3
cp MSGS MSGS.orig
sweep MSGS /MSG:IN PIP REMOTE > out
{
  start_screen
  purge_banner MSGS
  lines "Node Reinitialization Option Selected" "" "Msg #    1 Retained..." ""
  printf 'Working ...\r'
  lines "MSGS: 1 Act, 499 Avl, 0 Purged.  MSG RECS: 6 Avl, 3 Used, 3 RPM" \
    "NODE Records: 0 in file" "MAX  MSGS: 500, RECORDS: 10"
} > expected.out
expect_output "no node records" out
expect_same MSGS.orig MSGS "no node records: file unchanged"

# With ABORT, IN does nothing.
messages MSGS --total 30 a3
cp MSGS MSGS.orig
sweep MSGS /MSG:IN ABORT PIP REMOTE > out
{ start_screen; purge_banner MSGS; } > expected.out
expect_output "IN with ABORT" out
expect_same MSGS.orig MSGS "IN with ABORT: file unchanged"

finish
