# Exclusion lists through the real program: names and numbers from lists and
# files, shown byte for byte in remote output, and the files they leave.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"
. "$SRC/tests/e2e/bxsweep_message_options/helpers.bash"

# Four old messages: from JOE SMITH, to MARY JONES, neither, and from a
# "Joe Smith" in other letters (names match exactly, in capitals).
address() {
  set_sender "$1" 6 "JOE SMITH"; set_addressee "$1" 6 "BOB"
  set_sender "$1" 8 "AL"; set_addressee "$1" 8 "MARY JONES"
}
messages MSGS --seed 5 --total 34 a2~40 a3~40 a2~40 a2~40
address MSGS
set_sender MSGS 11 "AL"; set_addressee MSGS 11 "BOB"
set_sender MSGS 13 "Joe Smith"; set_addressee MSGS 13 "BOB"
cp MSGS OTHER
messages SURVIVORS --seed 5 --total 34 a2~40#1 a3~40#2
address SURVIVORS

# One names list in two Commands of a control file: loaded and shown by the
# first, silent in the second, protecting in both.
printf 'MSGS /MSG:DELD30 REMOTE/EL$joe smith;mary jones$\r\nOTHER /MSG:DELD30 REMOTE/EL$JOE SMITH;MARY JONES$\r\n' > RUN.CTL
sweep RUN.CTL /REMOTE > out
purge_lines() {
  printf 'Bldg new MSG file\r'
  lines "Msg #    1 Copied..." "Msg #    2 Copied..." \
    "Msg #    3          Purged...   msg is over 30 days old" \
    "Msg #    4          Purged...   msg is over 30 days old"
  printf '%s\r\n' "$WIPE"
  printf 'Working ...\r'
  lines "MSGS: 2 Act, 498 Avl, 2 Purged.  MSG RECS: 24 Avl, 5 Used, 2.5 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 34"
}
{
  start_screen
  purge_banner MSGS
  lines "Msgs To: / From:" "$(listed_name "JOE SMITH")" "$(listed_name "MARY JONES")" "$NAMES_EXCLUDED" ""
  purge_lines
  lines ""
  purge_banner OTHER
  purge_lines
} > expected.out
expect_output "names list in two Commands" out
expect_same SURVIVORS MSGS "names list: first Command's file"
expect_same SURVIVORS OTHER "names list: second Command's file"

# A numbers list takes only numbers above 0: 5 and 12 of 5;;0;x7;12.
messages MSGS --total 30 a2~40#5 a2~40#7 a2~40#12
messages SURVIVORS --total 30 a2~40#5 a2~40#12
cp MSGS NUMBERED
sweep MSGS '/MSG:DELD30 REMOTE/EL#5;;0;x7;12#' > out
numbered_lines() {
  printf 'Bldg new MSG file\r'
  lines "Msg #    5 Copied..." "Msg #    7          Purged...   msg is over 30 days old" "Msg #   12 Copied..."
  printf '%s\r\n' "$WIPE"
  printf 'Working ...\r'
  lines "MSGS: 2 Act, 498 Avl, 1 Purged.  MSG RECS: 21 Avl, 4 Used, 2 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 30"
}
{
  start_screen
  purge_banner MSGS
  lines "Msg number(s)" "$(listed_number " 5")" "$(listed_number " 12")" "$NUMBERS_EXCLUDED" ""
  numbered_lines
} > expected.out
expect_output "numbers list" out
expect_same SURVIVORS MSGS "numbers list: the file"

# A numbers file adds every line, the empty one as 0.
cp NUMBERED MSGS
text_file NUMS.TXT 5 "" 12
sweep MSGS '/MSG:DELD30 LOG REMOTE/EF#NUMS.TXT#' > out
{
  start_screen
  purge_banner MSGS
  lines "Reading NUMS.TXT...Complete" "" "Msg number(s) from file NUMS.TXT" \
    "$(listed_number " 5")" "$(listed_number " 0")" "$(listed_number " 12")" "$NUMBERS_EXCLUDED" ""
  numbered_lines
} > expected.out
expect_output "numbers file" out
expect_same SURVIVORS MSGS "numbers file: the file"
{
  lines "10:00:00 ON 12-12-2026" "MSGS /MSG:DELD30 LOG REMOTE/EF#NUMS.TXT#" \
    "MSGS /MSG:DELD30 LOG REMOTE /EF#NUMS.TXT# /" \
    "Msg #    7          Purged...   msg is over 30 days old" \
    "MSGS: 2 Act, 498 Avl, 1 Purged.  MSG RECS: 21 Avl, 4 Used, 2 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 30" " "
} > expected.out
expect_output "numbers file: nothing of the listing in the log" b-sweep.log

# "CHR$(33)": only a message from SMITH whose subject starts with "!" is
# protected; not one with another subject, not one to SMITH.
messages MSGS --total 30 a2~40 a2~40 a2~40
set_sender MSGS 6 SMITH; set_subject MSGS 6 '!'
set_sender MSGS 8 SMITH; set_subject MSGS 8 R
set_sender MSGS 10 BOB; set_addressee MSGS 10 SMITH; set_subject MSGS 10 '!'
messages SURVIVORS --total 30 a2~40#1
set_sender SURVIVORS 6 SMITH; set_subject SURVIVORS 6 '!'
sweep MSGS '/MSG:DELD30 REMOTE/CHR$(33) EL$SMITH$' > out
{
  start_screen
  purge_banner MSGS
  lines "Msgs To: / From:" "$(listed_name SMITH)" "$NAMES_EXCLUDED" ""
  printf 'Bldg new MSG file\r'
  lines "Msg #    1 Copied..." "Msg #    2          Purged...   msg is over 30 days old" \
    "Msg #    3          Purged...   msg is over 30 days old"
  printf '%s\r\n' "$WIPE"
  printf 'Working ...\r'
  lines "MSGS: 1 Act, 499 Avl, 2 Purged.  MSG RECS: 23 Avl, 2 Used, 2 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 30"
} > expected.out
expect_output "special exclusion character" out
expect_same SURVIVORS MSGS "special exclusion character: the file"

# A names file lists every name of the run; a blank line protects messages
# from no one.
messages MSGS --total 30 a2
text_file NAMES.TXT "  mary jones" ""
sweep MSGS '/MSG:PIP REMOTE/EL$BOB$ EF$NAMES.TXT$' > out
{
  start_screen
  purge_banner MSGS
  lines "Reading NAMES.TXT...Complete" "" "Msgs  (to: / from:)  in the file: NAMES.TXT" \
    "$(listed_name "MARY JONES")" "$(listed_name "")" "$NAMES_EXCLUDED" "" \
    "Msgs To: / From:" "$(listed_name BOB)" "$NAMES_EXCLUDED" ""
} > expected.out
head -c "$(wc -c < expected.out)" out > head.out
expect_output "names file and names list" head.out

finish
