# listweft on bad input: a configuration file with lines of 200,000 characters
# and binary bytes, a file list with binary bytes and a line of 100,000
# characters, a file-list name too long for any file system, and names with
# "..". Each run ends by itself, says what stopped it, and writes no file but
# the index files and the work file it names.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/hardening/helpers.bash"

mkdir files
: > files/GAME.ZIP
: > files/readme.txt
{
  printf '/WRITEMODE=REPLACE\r\n'
  printf '* %s\r\n' "$(head -c 200000 /dev/zero | tr '\0' 'C')"
  printf '/FILESPEC=%s\r\n' "$(head -c 200000 /dev/zero | tr '\0' 'D')"
  printf '\x00\xff\x1a/NAMEFILE=\x00\r\n'
  printf '/FILESPEC=FILES\r\n'
  printf '/FILESPEC=..\\..\\..\\..\\\r\n'
  printf '/NAMEFILE=..\\..\\..\\..\\NAMES.DEF\r\n'
  printf '/FILEDIR=LIST.TXT\r\n'
} > LISTWEFT.CFG
{
  printf '\x00\x01\x02 binary\r\n\xff\xfe\r\n'
  head -c 100000 /dev/zero | tr '\0' 'Q'
  printf '\r\nC:\\..\\..\\UP\\X.ZIP  a name climbing above the root\r\n'
} > LIST.TXT
FIXTURES="LISTWEFT.CFG LIST.TXT files/GAME.ZIP files/readme.txt"

bounded "long and binary lines" 0 "$BIN/listweft" /B
grep -q '^Processing file list LIST.TXT' out || fail "long and binary lines: the file list was not read"
names=$(tr -d '\r' < ../NAMES.DEF | cut -c1-12 | sed 's/ *$//' | tr '\n' ' ')
[ "$names" = "GAME.ZIP README.TXT NAMES.DEF WORK $(printf '\x00\x01\x02') $(printf '\xff\xfe') QQQQQQQQQQQQ X.ZIP " ] ||
  fail "long and binary lines: names indexed: $names"
tr -d '\r' < LIDX.DEF | cut -c1-63 | sed 's/ *$//' > locations
printf '%s\n' 'C:\WORK\FILES\' 'C:\' 'C:\..\..\UP\' > expected
expect_same expected locations "long and binary lines: locations"
rm locations expected
only_files "long and binary lines" ../NAMES.DEF LIDX.DEF 'IDX.$$$'

# A file list whose name no file system takes: the run stops and says why.
printf '/FILEDIR=%s\r\n' "$(head -c 70000 /dev/zero | tr '\0' 'X')" > LISTWEFT.CFG
bounded "file-list name too long" 1 "$BIN/listweft" /B
grep -q 'Bad file name (error 64)' out || fail "file-list name too long: no report"
only_files "file-list name too long" ../NAMES.DEF FIDX.DEF LIDX.DEF 'IDX.$$$'
outside_untouched
finish
