# Bad exclusion clauses through the real program: each is reported with its
# location, turns off the age purge and the clauses after it, and the purge
# still runs; a names-file line too long to pad is reported and reading goes on.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"
. "$SRC/tests/e2e/bxsweep_message_options/helpers.bash"

# Two old messages: without the age purge both stay where they are.
messages ORIG --total 30 a2~40 a2~40#12
kept_lines() {
  printf 'Bldg new MSG file\r'
  lines "Msg #    1 Copied..." "Msg #   12 Copied..."
  printf '%s\r\n' "$WIPE"
  printf 'Working ...\r'
  lines "MSGS: 2 Act, 498 Avl, 0 Purged.  MSG RECS: 21 Avl, 4 Used, 2 RPM" \
    "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 30"
}

# clause_error LABEL GROUP2 LOCATION ERROR LINE...: runs the Command with the
# clause and checks the report, the kept messages, the file and the log.
clause_error() {
  local label=$1 group2=$2 location=$3 error=$4
  shift 4
  cp ORIG MSGS
  rm -f b-sweep.log
  sweep MSGS "/MSG:DELD30 LOG REMOTE/$group2" > out
  {
    start_screen
    purge_banner MSGS
    lines "" " -- Error $error acurred in line  $location" "EXCLUSION & OLD MAIL COMMANDS have been disabled." "$@"
    kept_lines
  } > expected.out
  expect_output "$label" out
  expect_same ORIG MSGS "$label: nothing purged"
  {
    lines "10:00:00 ON 12-12-2026" "MSGS /MSG:DELD30 LOG REMOTE/$group2" "MSGS /MSG:DELD30 LOG REMOTE /$group2 /" \
      " -- Error $error acurred in line  $location" \
      "MSGS: 2 Act, 498 Avl, 0 Purged.  MSG RECS: 21 Avl, 4 Used, 2 RPM" \
      "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 30" " "
  } > expected.out
  expect_output "$label: the log" b-sweep.log
}

# The numbers list after each bad clause would protect message 12: it is not
# loaded (no "Msg number(s)" listing) once the clause before it failed.
clause_error "names file not found" 'EF$NONE.TXT$ EL#12#' 9110 53 \
  "File of NAMES to exclude not found" ""
clause_error "numbers file not found" 'EF#NONE.TXT# EL#12#' 9210 53 \
  "File of NUMBERS to exclude not found" ""
clause_error "numbers list without its closing sign" 'EL#12;13' 9400 5 \
  " -- Trailing number sign (#) missing in" " --  the Msg Number Exclusion Command"
clause_error "names file without its closing sign" 'EF$NAMES.TXT EL#12#' 9100 5 \
  " -- Trailing dollar sign (\$) missing in" " --  the Msg Name File Exclusion Command"

# A names-file line of 40 characters: reported twice under 9115, kept as it
# is in the list, and the next line is still read.
messages MSGS --total 30 a2~40 a2~40 a2~40
set_addressee MSGS 6 "MARY JONES"
set_sender MSGS 8 "A NAME OF FORTY CHARACTERS FOR"  # the first 31 of the long name
set_sender MSGS 10 "AL"; set_addressee MSGS 10 "BOB"
text_file NAMES.TXT "a name of forty characters for the list!" "mary jones"
sweep MSGS '/MSG:DELD30 REMOTE/EF$NAMES.TXT$' > out
{
  start_screen
  purge_banner MSGS
  lines "Reading NAMES.TXT..." " -- Error 5 acurred in line  9115" \
    " --  Unrecoverable error  5 acurred on line 9115 in the BSWEEP subprogram" "Complete" "" \
    "Msgs  (to: / from:)  in the file: NAMES.TXT" \
    "         A NAME OF FORTY CHARACTERS FOR THE LIST!" "$(listed_name "MARY JONES")" "$NAMES_EXCLUDED" ""
  printf 'Bldg new MSG file\r'
  lines "Msg #    1 Copied..." "Msg #    2          Purged...   msg is over 30 days old" \
    "Msg #    3          Purged...   msg is over 30 days old"
} > expected.out
head -c "$(wc -c < expected.out)" out > head.out
expect_output "names-file line of 40 characters" head.out

finish
