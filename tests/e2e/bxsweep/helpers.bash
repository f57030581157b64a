# Shared verbs of the bx-sweep end-to-end tests; source after lib.sh.
# The work folder is drive C: and the current directory.
export DOSDRIVES="C=$WORK"

# sweep ARGS...: the real program on a frozen clock, 12 December 2026.
TODAY='2026-12-12 10:00:00'
# Its exit status tells a caller the outcome: 0 all done, 1 a Command failed or
# was not applied, 2 only the usage text was called for; anything else (a
# crash, a signal) fails the check. The status is left in swept.
swept=0
sweep() {
  swept=0
  faketime -f "$TODAY" "$BIN/bx-sweep" "$@" || swept=$?
  [ "$swept" -le 2 ] || fail "bx-sweep $*: exit status $swept"
}

# messages FILE ARGS...: a generated message file (see tools/make_messages.cc).
messages() { "$BIN/make-messages" "$@"; }

# lines TEXT...: remote output lines, each ended by CR LF.
lines() { printf '%s\r\n' "$@"; }

start_screen() {
  lines "                 BX-SWEEP   v3.1" \
    "          Message and users file purge for the VORLAND host" \
    "          Keeps the message base and the callers' file in shape" \
    "" \
    "          MSG:  killed, old and unwanted messages leave the file" \
    "" \
    "          USR:  users gone longer than the days you give leave" \
    "                the users file; exempt and locked-out users stay" \
    "          Each purge can keep the purged file as a backup (.old)" \
    "          and log what it did in b-sweep.log" \
    "" \
    "          Use freely; no warranty of any kind is given." \
    "          Report problems with the log of the run attached;" \
    "          the log tells what each Command did and why." \
    "          ------------------------------------------------------------" \
    ""
}

usage_text() {
  lines "          ------------------------------------------------------------" \
    "Usage:    BX-SWEEP filespec /MSG: [/option(s)] or /USR: [/option(s)]" \
    "filespec: is [drive:] [path] filename [.filename extension]" \
    "Options:" \
    " MSG: & USR:/DELD###          Purge Msgs / Users over ### days old" \
    "            /K                Kill (delete) the back-up file .OLD" \
    "            /NO               Don't default back to  PIP" \
    "            /PIP              Pack-In-Place the  FILESPEC  file" \
    "            /LOG              Log operations to BX-SWEEP.LOG" \
    "            /REMOTE           Screen output to DOS console" \
    "" \
    " MSG:       /CHR\$(#)          Special exclusion char in sub field" \
    "            /IN               Intialize Node Records" \
    "           //EL#.#, EL\$.\$     Exclude from purging a Msg by number" \
    "           //EF#...#, EF\$...\$   or by a To / From Name or file of such" \
    "          ///NF, NT, O        Compare names in msg file to a" \
    "                              specifed  users file   (...)" \
    "" \
    " USR:     //##               Minium Logon Security Level" \
    "         ///##  (......)     Security Level Exempt From Purging" \
    "                               and the name og a msg file to update" \
    "          ------------------------------------------------------------"
}

# purge_banner NAME: the message purge's first two lines.
purge_banner() { lines "Purging  $1  with  B-SWEEP v3.1  compiled  03-04-1989" ""; }

# expect_output LABEL ACTUAL_FILE: compares with what the commands before
# wrote into expected.out.
expect_output() { expect_same expected.out "$2" "$1"; }

# record FILE N: record N (from 1) of a 128-byte record file.
record() { dd if="$1" bs=128 skip=$(($2 - 1)) count=1 status=none; }
# records FILE FIRST COUNT: COUNT records from FIRST.
records() { dd if="$1" bs=128 skip=$(($2 - 1)) count="$3" status=none; }
# blanks N: N records of 128 blanks.
blanks() { local i; for ((i = 0; i < $1; i++)); do printf '%128s' ''; done; }
# next_free FILE: nextFreeRecord of a message file's control record.
next_free() { record "$1" 1 | cut -c75-81 | tr -d ' '; }
