# Control files: every line a Command, an empty line a wrong one, no lines no
# Command, a missing file reported; the empty line between Commands; the log
# block of each Command.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"

messages MSGS a3 k2 a2
cp MSGS MSGS.orig

# Two Commands around an empty line; each line chooses its own output and
# log, and the tail's REMOTE is for the banner only.
printf 'msgs /msg:pip log remote\r\n\r\nNONE /MSG: LOG REMOTE\r\n' > RUN.CTL
sweep RUN.CTL /REMOTE > out
{
  start_screen
  purge_banner MSGS
  lines "Msg #    1 Retained..." "Msg #    2          Purged...   msg has been killed" "Msg #    3 Retained..."
  printf '    Writing Buffer to disk...\r%29s\r' ''
  lines "" ""
  printf 'Working ...\r'
  lines "MSGS: 2 Act, 498 Avl, 1 Purged.  MSG RECS: 22 Avl, 5 Used, 2.5 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 32" ""
  printf '\n'  # the empty Command is a screen Command: the line after it is the screen's
  lines "" "The file  NONE  not found" ""
  usage_text
} > expected.out
expect_output "control file with an empty line" out

{
  lines "10:00:00 ON 12-12-2026" "RUN.CTL /REMOTE" "MSGS /MSG:PIP LOG REMOTE / /" \
    "Msg #    2          Purged...   msg has been killed" \
    "MSGS: 2 Act, 498 Avl, 1 Purged.  MSG RECS: 22 Avl, 5 Used, 2.5 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 32" " "
  lines "10:00:00 ON 12-12-2026" "RUN.CTL /REMOTE" "NONE /MSG: LOG REMOTE / /" "The file  NONE  not found" " "
} > expected.out
expect_output "log blocks of two Commands" b-sweep.log

# The next run appends its blocks to the same log.
cp MSGS.orig MSGS
printf 'MSGS /MSG:ABORT LOG REMOTE\r\n' > ONE.CTL
sweep ONE.CTL > /dev/null
{ cat expected.out; lines "10:00:00 ON 12-12-2026" "ONE.CTL" "MSGS /MSG:ABORT LOG REMOTE / /" " "; } > expected2.out
expect_same expected2.out b-sweep.log "log appended"

# A control file without lines: the banner only, no usage.
: > EMPTY.CTL
sweep EMPTY.CTL /REMOTE > out
start_screen > expected.out
expect_output "control file without lines" out

# A missing control file: its message, no Command, the usage.
sweep GONE.CTLX /REMOTE > out
{ start_screen; lines "" "BX-SWEEP CONTROL file  GONE.CTLX  not found" ""; usage_text; } > expected.out
expect_output "missing control file" out

# Two failing Commands: one empty line between them, none after the last.
printf 'A /MSG: REMOTE\r\nB /MSG: REMOTE\r\n' > TWO.CTL
sweep TWO.CTL /REMOTE > out
{ start_screen; lines "" "The file  A  not found" "" "" "" "The file  B  not found" ""; usage_text; } > expected.out
expect_output "empty line between Commands" out

finish
