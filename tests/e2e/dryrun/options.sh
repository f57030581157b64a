# The options of a report-only run: the JSON Lines report (it parses and names
# the real run's removals), --log-to outside the drives and refused inside,
# --json and --log-to without -n refused, the understood line and its warnings
# for options likely not meant, the real lock taken on the files read, and
# the other programs reading -n as before.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"
. "$SRC/tests/e2e/bxsweep_users/helpers.bash"
. "$SRC/tests/e2e/dryrun/helpers.bash"

cd "$DATA"
messages MSGS --total 400 --random 60 > /dev/null
users USERS --slots 60 --random 40 > /dev/null
cd "$WORK"

# json_matches LABEL KIND: every line of report.out parses; the KIND entries
# ("message" numbers or "user" names) are those of the real log's removals.
json_matches() {
  python3 - "$1" "$2" report.out real.log << 'PY' || fail "$1: the JSON report does not match the real run"
import json, re, sys
label, kind, report, log = sys.argv[1:]
entries = [json.loads(line) for line in open(report, encoding="ascii")]
commands = [e for e in entries if e["type"] == "command"]
assert len(commands) == 1 and commands[0]["removed"] == len(entries) - 1, entries[:2]
assert commands[0]["bytesBefore"] > 0 and commands[0]["bytesAfter"] > 0
got = sorted(str(e["number"] if kind == "message" else e["name"]) for e in entries if e["type"] == kind)
lines = open(log, "rb").read().decode("latin-1").split("\r\n")
if kind == "message":
    want = [re.match(r"Msg #.(.{4})          Purged\.\.\.", l) for l in lines]
else:
    want = [re.match(r"\d+: (.{31})      Purged\.\.\. ", l) for l in lines]
want = sorted(m.group(1).strip() for m in want if m)
assert got == want and got, (label, got[:5], want[:5])
PY
}
same_as_real "messages as JSON" --json -- 'MSGS /MSG:DELD200 LOG'
json_matches "messages as JSON" message
same_as_real "users as JSON" --json -- 'USERS /USR:DELD90 PIP LOG/10/100'
json_matches "users as JSON" user

# --log-to: the log lines go to the file, the report stays on stdout.
same_as_real "log lines to a file" --log-to "$WORK/dry.log.txt" -- 'MSGS /MSG:DELD200 LOG'
expect_same real.log "$WORK/dry.log.txt" "--log-to: the file does not hold the real run's log lines"
[ "$(head -n 1 report.out)" = "-- Report only: no file was written. What the run would have done: --" ] ||
  fail "--log-to: the report does not follow the screen"

# Refused before anything runs, status 2 and one line on stderr: a log file
# among the data, --json or --log-to without -n, --log-to without a file.
before=$(listing "$DATA")
refused() {
  local label=$1 line=$2
  shift 2
  OUT=dry in_drive "$DATA" "$@"
  [ "$ran" = 2 ] || fail "$label: status $ran"
  [ ! -s dry.out ] || fail "$label: something was run"
  grep -qF -- "$line" dry.err || fail "$label: stderr is: $(cat dry.err)"
}
refused "log in the drive" "bx-sweep: --log-to $DATA/x.log: the file would lie in $DATA" \
  -n --log-to "$DATA/x.log" 'MSGS /MSG:DELD30'
refused "log in a folder of the drive" "a drive's folder; nothing was run" -n --log-to "$DATA/../data/./y" 'MSGS /MSG:'
refused "--json alone" "bx-sweep: --json and --log-to belong to a report-only run" --json 'MSGS /MSG:DELD30'
refused "--log-to alone" "add -n (--dry-run)" --log-to "$WORK/z.log" 'MSGS /MSG:DELD30'
refused "--log-to without a file" "bx-sweep: --log-to needs a FILE" -n --log-to
[ "$(listing "$DATA")" = "$before" ] || fail "a refused run changed the folder"
[ ! -e "$WORK/z.log" ] || fail "a refused run wrote its log file"

# What was understood, and the warnings, on stderr before each Command;
# stdout is the real run's all the same (same_as_real compares it).
understood() {
  local label=$1 tail=$2
  shift 2
  same_as_real "$label" -- "$tail"
  grep -qxF "bx-sweep: understood: $1" dry.err || fail "$label: understood line is: $(head -1 dry.err)"
  shift
  for warning in "$@"; do
    grep -qxF "bx-sweep: warning: $warning" dry.err || fail "$label: no warning: $warning"
  done
  [ "$(grep -c '^bx-sweep: warning: ' dry.err)" = $# ] || fail "$label: warnings are: $(cat dry.err)"
}
understood "groups misplaced" 'MSGS /MSG: /DELD30 /K' \
  'file "MSGS"; MSG:; no days; group 1: -; group 2: -; group 3: -; groups as split "MSG: " "DELD30 " "K"' \
  'group 2 "DELD30" begins with DELD, an option of group 1, which is not read from group 2' \
  'group 3 "K" begins with K, an option of group 1, which is not read from group 3'
understood "KEEP holds K" 'MSGS /MSG:DELD30 KEEP' \
  'file "MSGS"; MSG:; days 30; group 1: K; group 2: -; group 3: -; groups as split "MSG:DELD30 KEEP" "" ""' \
  'K is read from the word KEEP in group 1 "MSG:DELD30 KEEP"'
understood "NOTE holds NO" 'MSGS /MSG:DELD30 NOTE' \
  'file "MSGS"; MSG:; days 30; group 1: NO; group 2: -; group 3: -; groups as split "MSG:DELD30 NOTE" "" ""' \
  'NO is read from the word NOTE in group 1 "MSG:DELD30 NOTE"'
understood "nothing amiss" 'USERS /USR:DELD90 K LOG/10/100' \
  'file "USERS"; USR:; days 90; group 1: LOG K; minimum logon security 10; exempt security 100; groups as split "USR:DELD90 K LOG" "10" "100"'
# A real run shows the line too, and the warning after it.
OUT=real in_drive "$DATA/../real" 'MSGS /MSG:DELD30 KEEP'
[ "$(grep -c '^bx-sweep: ' real.err)" = 2 ] || fail "real run with KEEP: stderr is: $(cat real.err)"
OUT=real in_drive "$DATA/../real" 'MSGS /MSG:DELD30 K'
[ "$(grep -c '^bx-sweep: ' real.err)" = 1 ] && grep -q '^bx-sweep: understood: file "MSGS"; MSG:; days 30; group 1: K;' real.err ||
  fail "real run without a warning: stderr is: $(cat real.err)"

# The lock a real run takes: a report-only run of a file another process
# holds is refused as the real run would be.
exec 9< "$DATA/MSGS"
flock -x 9
before=$(listing "$DATA")
OUT=dry in_drive "$DATA" -n 'MSGS /MSG:DELD30 LOG' 9<&-
flock -u 9
exec 9<&-
[ "$ran" = 1 ] || fail "locked file: status $ran"
grep -q "^bx-sweep: $DATA/MSGS: in use by another process (DOS error 70)\$" dry.err || fail "locked: $(cat dry.err)"
[ "$(listing "$DATA")" = "$before" ] || fail "locked file: the folder changed"

# defmorph and listweft read a first word -n as they always did.
for program in defmorph listweft; do
  status=0
  (cd "$WORK" && "$BIN/$program" -n --json < /dev/null > "$program.out" 2> "$program.err") || status=$?
  grep -q "report-only\|--log-to" "$program.err" && fail "$program: took -n as an option"
  [ "$status" = 1 ] || fail "$program -n: status $status"
done
finish
