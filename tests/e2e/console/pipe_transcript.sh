# Runs whose output is not a terminal write a plain UTF-8 transcript: one
# line per screen line as it finally showed, no escape sequence, no code 29;
# remote bytes in their place; a full screen dumped at every keyboard wait.
. "$SRC/tests/e2e/lib.sh"

no_control_codes() {  # FILE LABEL
  if LC_ALL=C grep -q $'[\x1b\x1d\r\a]' "$1"; then fail "$2: control codes in the transcript"; fi
}

# Scrolling output, progress texts and a question answered from the pipe.
printf 'yes\r\n' | "$BIN/screen-demo" lines > lines.out
{
  printf 'Purging  DEMO\n\n'
  for i in $(seq 1 30); do printf 'Message %d kept\n' "$i"; done
  printf '30 messages kept\nA to abort, anything else runs? yes\nAnswer was [yes]\n'
} > lines.expected
expect_same lines.expected lines.out "lines transcript"
no_control_codes lines.out "lines"

# End of input at the question: the run ends there, the question written once.
"$BIN/screen-demo" lines < /dev/null > eof.out
head -n 33 lines.expected > eof.expected
printf 'A to abort, anything else runs?\n' >> eof.expected
expect_same eof.expected eof.out "transcript at end of input"

# Screen and remote output keep their order; remote bytes go out as they are.
"$BIN/screen-demo" mixed < /dev/null > mixed.out
printf 'screen one\nWorking ...\nremote one\r\nBldg new MSG file\rremote two\r\nscreen two\n' > mixed.expected
expect_same mixed.expected mixed.out "mixed transcript"

# A full screen: dumped when the answer is asked and when a key is awaited.
printf 'hello\nq\n' | "$BIN/screen-demo" form > form.out
no_control_codes form.out "form"
[ "$(wc -l < form.out)" -eq 51 ] || fail "form: expected two 25-row dumps and a separator"
[ "$(sed -n 26p form.out)" = "$(printf -- '-%.0s' {1..80})" ] || fail "form: separator line"
[ "$(sed -n 1p form.out)" = "    ╔$(printf '═%.0s' {1..48})╗" ] || fail "form: frame"
[ "$(sed -n 30p form.out)" = "    ║  Name of INPUT FILE:  hello                    ║" ] || fail "form: typed answer"
[ "$(sed -n 35p form.out)" = "    ║  Press any key                                 ║" ] || fail "form: key prompt"

# No keyboard at all: one dump, and the run ends instead of waiting.
"$BIN/screen-demo" form < /dev/null > none.out
[ "$(wc -l < none.out)" -eq 25 ] || fail "form without input: expected one dump"

finish
