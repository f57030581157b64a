# The start screen, the usage text and a missing message file, byte for byte
# as the remote console receives them.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"

# A Command without a command word: start screen, then the usage text.
sweep MSGS /DELD30 REMOTE > out
{ start_screen; usage_text; } > expected.out
expect_output "no command word" out

# A message file that is not there: the trap's lines, no purge, the usage.
sweep MSGS /MSG:DELD30 REMOTE > out
{ start_screen; lines "" "The file  MSGS  not found" ""; usage_text; } > expected.out
expect_output "missing message file" out
[ ! -e MSGS ] || fail "the missing message file was created"

# Lower-case words are the same Command: the command tail is put in capitals.
sweep msgs /msg:deld30 remote > out
expect_output "lower-case command tail" out

# The same name with blanks around it names the same file.
messages MSGS a3
sweep '  MSGS  ' /MSG:ABORT REMOTE > out
{ start_screen; purge_banner MSGS; printf 'Bldg new MSG file\r'; } > expected.out
expect_output "file name with blanks" out

# No command tail at all: a screen run; its transcript has the banner and
# the usage text, and nothing else is written.
"$BIN/bx-sweep" > out || [ $? -eq 2 ] || fail "no command tail: exit status is not 2"
[ "$(head -n 1 out)" = "                 BX-SWEEP   v3.1" ] || fail "banner of a run without a tail"
[ "$(grep -c '^Usage:    BX-SWEEP filespec' out)" = 1 ] || fail "usage of a run without a tail"
[ "$(wc -l < out)" = 38 ] || fail "start screen and usage: expected 38 lines, got $(wc -l < out)"

finish
