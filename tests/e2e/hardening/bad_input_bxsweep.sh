# bx-sweep on bad input: a control file with over-long lines, binary bytes and
# too many lines; message files whose control record points past the end of
# the file or holds negative or overflowing counts; a users file of one byte;
# names with "..". Each run ends by itself (exit status 1 where it reports a failure) and a message of
# the program's own kind, loses no message, and writes no file but those the
# Command names.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/hardening/helpers.bash"

"$BIN/make-messages" ORIGINAL a3 k2 a2 m4 x a2 > /dev/null
FIXTURES="ORIGINAL"

# ---- A control file with a line of 100,000 characters, one of 256, binary
# bytes, and 80 lines in all.
{
  printf 'MSGS /MSG:PIP ABORT SCAN\r\n'
  head -c 100000 /dev/zero | tr '\0' 'M'
  printf '\r\n'
  head -c 256 /dev/zero | tr '\0' 'N'
  printf '\r\n\x00\xff\x1a\x01/MSG:\r\nMSGS /MSG:\x00PIP\x1aABORT\r\nMSGS\n/MSG:\r\n'
  for _ in $(seq 75); do printf 'MSGS /MSG:PIP ABORT\r\n'; done
} > RUN.CTL
cp ORIGINAL MSGS
bounded "control file" 1 "$BIN/bx-sweep" RUN.CTL
shows "control file" "BX-SWEEP CONTROL file line 2 is over 255 characters long and was not run"
shows "control file" "BX-SWEEP CONTROL file line 3 is over 255 characters long and was not run"
shows "control file" "lines 76 on will not be run"
shows "control file" "MSGS: 4 Act,"
shows "control file" "Usage:    BX-SWEEP filespec"
cmp -s MSGS ORIGINAL || fail "control file: the message file changed"
only_files "control file" MSGS RUN.CTL
rm RUN.CTL

# ---- Control records with counts past the end of the file, negative or too
# large for 16 bits. Positions: 68 firstMessageRecord, 75 nextFreeRecord,
# 82 totalRecords, 89 maxMessages.
set_count() {  # set_count POSITION TEXT...: MSGS from ORIGINAL with those fields
  cp ORIGINAL MSGS
  while [ $# -ge 2 ]; do
    printf '%-7s' "$2" | dd of=MSGS bs=1 seek=$(($1 - 1)) conv=notrunc status=none
    shift 2
  done
}
# Refused: nothing may change, whatever the mode.
while IFS='|' read -r position value damaged; do
  for options in "" "PIP" "K SCAN IN"; do
    label="count at $position of '$value', options '$options'"
    set_count "$position" "$value"
    cp MSGS BEFORE
    bounded "$label" 1 "$BIN/bx-sweep" "MSGS /MSG:$options"
    shows "$label" "-- Control record of  MSGS  is damaged ($damaged): purge not run"
    cmp -s MSGS BEFORE || fail "$label: the message file changed"
    only_files "$label" MSGS BEFORE
    rm BEFORE
  done
done << 'TABLE'
68| -3|first message record-3
68| 0|first message record 0
68| 99999|first message record 0
75| -5|next free record-5
75| 2|next free record 2
68| 40|next free record 20
75| 99999|first message record 0
82| 40000|first message record 0
89| 1E9|first message record 0
TABLE
# Run: the counts are odd but the messages can be read; the message file as
# it was stays whole as the backup, and the kept messages are in the new file.
while IFS='|' read -r position value more; do
  label="count at $position of '$value' $more"
  # shellcheck disable=SC2086
  set_count "$position" "$value" $more
  cp MSGS BEFORE
  bounded "$label" 0 "$BIN/bx-sweep" "MSGS /MSG:"
  shows "$label" "NODE Records:"
  cmp -s MSGS.old BEFORE || fail "$label: the backup is not the file as it was"
  only_files "$label" MSGS MSGS.old BEFORE
  rm -f BEFORE MSGS.old
done << 'TABLE'
75| 9999
68| 40|75 45
82| -7
82| 0
89| -1
TABLE

# ---- A users file of one byte holds no slot: the name comparison is refused
# as for a missing users file, and the purge runs without it.
cp ORIGINAL MSGS
printf 'U' > USERS
bounded "one-byte users file" 1 "$BIN/bx-sweep" "MSGS /MSG:K/ /NF NT O(USERS)"
shows "one-byte users file" "User file compare .. Improper command format or file not found"
shows "one-byte users file" "MSGS: 4 Act,"
shows_not "one-byte users file" "SNR . "
[ "$(cat USERS)" = U ] || fail "one-byte users file: it changed"
only_files "one-byte users file" MSGS USERS
# Purging it leaves the byte under its name or its backup.
bounded "one-byte users file purged" 0 "$BIN/bx-sweep" "USERS /USR:DELD30/10/100 (MSGS)"
shows "one-byte users file purged" "users:"
{ [ "$(cat USERS)" = U ] || [ "$(cat USERS.old)" = U ]; } || fail "one-byte users file purged: the byte is gone"
rm -f USERS USERS.old USERS.new

# ---- Names with "..": they climb no higher than the drive's root, so the
# files beside the drive are neither read nor written.
cp ORIGINAL MSGS
bounded "message file above the drive" 1 "$BIN/bx-sweep" '..\..\..\..\MSGS /MSG:'
shows "message file above the drive" 'The file  ..\..\..\..\MSGS  not found'
bounded "exclusion file above the drive" 1 "$BIN/bx-sweep" 'MSGS /MSG:PIP/EF$..\..\..\..\NAMES$'
shows "exclusion file above the drive" "File of NAMES to exclude not found"
cp ORIGINAL ../MSGS
bounded "message file at the drive's root" 0 "$BIN/bx-sweep" '..\..\..\MSGS /MSG:K'
shows "message file at the drive's root" "MSGS: 4 Act,"
# The name's first "." begins its backup's and new file's names, so these
# were ".old" and ".new" of the current folder; with K none stays.
only_files "names with .." MSGS ../MSGS
outside_untouched
finish
