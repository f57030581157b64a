# The message purge when writing fails (a file-size limit stands in for a
# full disk) and when its backup or new name would be its own: the failure's
# lines, the run going on, and the message file surviving every failure.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"

# contains FILE EXPECTED_FILE LABEL: FILE holds the bytes of EXPECTED_FILE.
contains() {
  if [[ "$(cat "$1")" != *"$(cat "$2")"* ]]; then
    fail "$3"
    cat -A "$1" | tail -n 12 >&2
  fi
}

fives() { local i; for ((i = $1; i <= $2; i++)); do printf 'a5#%d ' "$i"; done; }

# Copy mode, and the new file cannot grow past 20 KiB: the failure is
# reported, the exchange does not happen (not even with K), the incomplete
# new file goes, and the next Command of the run still purges its file.
messages MSGS --total 300 a3 k2 $(fives 3 32)
cp MSGS MSGS.orig
messages SMALL --total 20 k2 a3
printf 'MSGS /MSG:K REMOTE\r\nSMALL /MSG:K REMOTE\r\n' > RUN.CTL
(ulimit -f 20; sweep RUN.CTL /REMOTE > out)
{
  lines " -- Error 61 acurred in line  0" \
    " --  Unrecoverable error  61 acurred on line 0 in the BSWEEP subprogram" \
    "-- Purge not applied:  MSGS  left as it was --" "" ""
  purge_banner SMALL
  printf 'Bldg new MSG file\r'
  lines "Msg #    1          Purged...   msg has been killed"
} > expected.out
contains out expected.out "copy mode, disk full: the failure's lines and the next Command"
expect_same MSGS.orig MSGS "copy mode, disk full: message file unchanged"
[ ! -e MSGS.new ] || fail "copy mode, disk full: the incomplete new file was left"
[ ! -e MSGS.old ] || fail "copy mode, disk full: a backup appeared"
messages SMALL.expected --total 20 a3#2
expect_same SMALL.expected SMALL "the Command after the failure purged its file"

# The new file cannot even be built (its 11 records pass 1 KiB): the purge
# is not applied.
messages MSGS --nodes 10 k2 a3
cp MSGS MSGS.orig
(ulimit -f 1; sweep MSGS /MSG:K REMOTE > out)
{ start_screen; purge_banner MSGS; printf 'Bldg new MSG file\r'; lines "-- Purge not applied (new file error 61):  MSGS  left as it was --" ""; } > expected.out
expect_output "copy mode, new file not built" out
expect_same MSGS.orig MSGS "copy mode, new file not built: message file unchanged"
[ ! -e MSGS.new ] || fail "copy mode, new file not built: it was left"

# Packing in place, writes past 10 KiB (80 records) refused: the pass stops
# at the first failed write; nothing past it is moved or blanked and the
# control record keeps its count, so every message is still in the file.
messages MSGS --total 300 k2 $(fives 2 41)
cp MSGS MSGS.orig
messages PACKED --total 300 $(fives 2 41)
(ulimit -f 10; sweep MSGS /MSG:PIP REMOTE > out)
{
  lines " -- Error 61 acurred in line  0" \
    " --  Unrecoverable error  61 acurred on line 0 in the BSWEEP subprogram" \
    "-- Purge stopped:  MSGS  left part-packed --" ""
} > expected.out
tail -c "$(wc -c < expected.out)" out > tail.out
expect_output "pack in place, disk full: the failure's lines" tail.out
cmp -s -n 128 MSGS MSGS.orig || fail "pack in place, disk full: control record changed"
cmp -s -i 128 -n $((79 * 128)) MSGS PACKED || fail "pack in place, disk full: records below the limit not packed"
cmp -s -i 10240 MSGS MSGS.orig || fail "pack in place, disk full: records past the failure changed"

# The backup name is taken by a folder, so the message file cannot become
# the backup: the exchange stops, the message file stays as it was, the new
# file goes, and no summary claims the purge.
messages MSGS k2 a3
cp MSGS MSGS.orig
mkdir MSGS.OLD
sweep MSGS /MSG:K LOG REMOTE > out
{
  printf 'Working ...\r'
  lines "" " -- Error 58 acurred in line  0" \
    " --  Unrecoverable error  58 acurred on line 0 in the BSWEEP subprogram" \
    "-- Purge not applied (exchange error 58):  MSGS  left as it was --" ""
} > expected.out
tail -c "$(wc -c < expected.out)" out > tail.out
expect_output "exchange refused: the failure's lines, no summary" tail.out
expect_same MSGS.orig MSGS "exchange refused: message file unchanged"
[ ! -e MSGS.new ] || fail "exchange refused: the new file was left"
grep -q 'Purge not applied (exchange error 58)' b-sweep.log || fail "exchange refused: not in the log"
rm -rf MSGS.OLD b-sweep.log

# A message file named like its own backup or new file is not rebuilt.
for name in MSGS.OLD msgs.new; do
  messages "$name" k2 a3
  cp "$name" keep
  sweep "$name" /MSG:K REMOTE > out
  {
    start_screen
    purge_banner "$(echo "$name" | tr a-z A-Z)"
    lines "ABORTING PURGE ... the file  $(echo "$name" | tr a-z A-Z)  has the name of its own backup (.old) or new file (.new); rename it before purging" ""
  } > expected.out
  expect_output "$name: refused" out
  expect_same keep "$name" "$name: unchanged"
  rm -f "$name" keep
done

# A stale new file of an earlier run leaves nothing behind in the new one.
messages MSGS --total 30 k2 a3
messages MSGS.expected --total 30 a3#2
head -c 100000 /dev/zero | tr '\0' 'z' > MSGS.new
sweep MSGS /MSG:K REMOTE > /dev/null
expect_same MSGS.expected MSGS "stale new file: the rebuilt file holds only its records"

finish
