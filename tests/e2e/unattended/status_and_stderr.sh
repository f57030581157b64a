# Unattended runs: the exit status of each outcome, and the plain lines on
# standard error beside the screen texts (failures, warnings, DOSDRIVES).
. "$SRC/tests/e2e/lib.sh"
export DOSDRIVES="C=$WORK"
TODAY='2026-12-12 10:00:00'

# status EXPECTED LABEL COMMAND...: runs COMMAND (stdout to out, stderr to err)
# and checks its exit status.
status() {
  local expected=$1 label=$2 got=0
  shift 2
  "$@" > out 2> err < /dev/null || got=$?
  [ "$got" -eq "$expected" ] || { fail "$label: exit status $got, not $expected"; cat err >&2; }
}
sweep() { faketime -f "$TODAY" "$BIN/bx-sweep" "$@"; }
has_err() { grep -qF -- "$1" err || fail "$2: no stderr line with: $1"; }

"$BIN/make-messages" MSGS --total 260 --random 25 > /dev/null
cp MSGS MSGS.original

# bx-sweep: a purge that did all it was asked, and one the operator aborts.
status 0 "purge done" sweep 'MSGS /MSG:DELD200 K LOG'
# Before each Command, one line says how it was understood; nothing else.
[ "$(cat err)" = 'bx-sweep: understood: file "MSGS"; MSG:; days 200; group 1: LOG K; group 2: -; group 3: -; groups as split "MSG:DELD200 K LOG" "" ""' ] ||
  fail "purge done: stderr is not the understood line alone: $(cat err)"
cp MSGS.original MSGS
status 0 "ABORT" sweep 'MSGS /MSG:ABORT'
# The usage text alone: no command tail, a Command without its command word.
status 2 "no command tail" "$BIN/bx-sweep"
status 2 "no command word" sweep 'MSGS /DELD30'
# A missing file: the screen says "not found", stderr the path and reason.
status 1 "missing file" sweep 'NONE /MSG:DELD30'
grep -aqF 'The file  NONE  not found' out || fail "missing file: screen text changed"
[ "$(grep -v '^bx-sweep: understood: ' err)" = "bx-sweep: $WORK/NONE: No such file or directory (DOS error 53)" ] ||
  fail "missing file: stderr is: $(cat err)"
# A write that fails: the new file cannot grow past the limit.
cp MSGS.original MSGS
status 1 "failed write" bash -c "ulimit -f 4; exec faketime -f '$TODAY' '$BIN/bx-sweep' 'MSGS /MSG:DELD200'"
[ "$(grep -v '^bx-sweep: understood: ' err | head -1)" = "bx-sweep: $WORK/MSGS.new: File too large (DOS error 61)" ] || fail "failed write: stderr is: $(cat err)"
has_err "bx-sweep: $WORK/MSGS: purge not applied; the file was left as it was" "failed write"
cmp -s MSGS MSGS.original || fail "failed write: the message file changed"
[ ! -e MSGS.new ] || fail "failed write: MSGS.new stayed"
# A refused user purge (no days) is a failure too.
"$BIN/make-users" USERS --slots 50 --random 20 > /dev/null
status 1 "refused user purge" sweep 'USERS /USR:/10/100'
has_err "bx-sweep: $WORK/USERS: purge refused" "refused user purge"
# The clock check is a warning: the purge still runs.
cp MSGS.original MSGS
status 0 "wrong clock" faketime -f '1985-01-01 10:00:00' "$BIN/bx-sweep" 'MSGS /MSG:DELD30'
has_err "bx-sweep: warning: $WORK/MSGS: the system clock reads 01-01-1985" "wrong clock"
# A file that exists but cannot be opened: its real reason on stderr.
if command -v setpriv > /dev/null && chmod 755 "$WORK" && chmod 600 MSGS &&
  setpriv --reuid=nobody --regid=nogroup --clear-groups true 2> /dev/null; then
  chmod 777 "$WORK"
  status 1 "unreadable file" setpriv --reuid=nobody --regid=nogroup --clear-groups env DOSDRIVES="C=$WORK" \
    "$BIN/bx-sweep" 'MSGS /MSG:DELD30'
  grep -aqF 'The file  MSGS  not found' out || fail "unreadable file: screen text changed"
  has_err "bx-sweep: $WORK/MSGS: Permission denied (DOS error 70)" "unreadable file"
  chmod 700 "$WORK"
else
  echo "skipped: no way to run as a user that cannot read the file"
fi
chmod 644 MSGS

# DOSDRIVES entries that cannot be used are named at the start.
status 0 "drive table" env DOSDRIVES="C=$WORK;D=relative;E=/no/such/folder;junk" \
  faketime -f "$TODAY" "$BIN/bx-sweep" 'MSGS /MSG:'
has_err 'bx-sweep: warning: DOSDRIVES: entry "D=relative" names a relative folder' "relative drive"
has_err 'bx-sweep: warning: DOSDRIVES: entry "E=/no/such/folder" names a folder that does not exist' "missing drive"
has_err 'bx-sweep: warning: DOSDRIVES: entry "junk" is not of the form LETTER=FOLDER' "malformed drive"

# Started outside drive C's folder: relative names are below C:'s root.
outside=$(mktemp -d)
cp MSGS.original MSGS
rm -f b-sweep.log
got=0
(cd "$outside" && exec faketime -f "$TODAY" "$BIN/bx-sweep" 'MSGS /MSG:DELD200 LOG' > /dev/null) || got=$?
[ "$got" -eq 0 ] || fail "outside C:: exit status $got"
[ -z "$(ls -A "$outside")" ] || fail "outside C:: files were written where it started: $(ls -A "$outside")"
rmdir "$outside"
[ -s b-sweep.log ] || fail "outside C:: no log in drive C's folder"
cmp -s MSGS MSGS.original && fail "outside C:: the message file was not purged"

# defmorph: the end of input before a confirmed entry, and a missing input.
status 1 "defmorph end of input" "$BIN/defmorph"
has_err "defmorph: input ended before an entry was confirmed" "defmorph end of input"
printf '\nnone.cfg\n17.2B\nnew.cfg\ny\n' > keys
got=0; "$BIN/defmorph" < keys > out 2> err || got=$?
[ "$got" -eq 1 ] || fail "defmorph missing input: exit status $got"
has_err "defmorph: $WORK/none.cfg: No such file or directory (DOS error 53)" "defmorph missing input"

# listweft: a missing configuration file, and an answer "A".
status 1 "listweft missing configuration" "$BIN/listweft" NONE.CFG
has_err "listweft: $WORK/NONE.CFG: No such file or directory (DOS error 53)" "listweft missing configuration"
printf '/FILEDIR=LIST.TXT\r\n' > LISTWEFT.CFG
printf 'A\n' > keys
got=0; "$BIN/listweft" < keys > out 2> err || got=$?
[ "$got" -eq 0 ] || fail "listweft answered A: exit status $got"
got=0; "$BIN/listweft" /B > out 2> err || got=$?
[ "$got" -eq 1 ] || fail "listweft missing file list: exit status $got"
has_err "listweft: $WORK/LIST.TXT: No such file or directory (DOS error 53)" "listweft missing file list"
# listweft: a name no listing line can hold, and a folder or wildcard that
# matched nothing, are warned of; the index is built all the same.
mkdir UP
touch UP/GAME.ZIP 'UP/my file.txt'
printf '/FILESPEC=C:\\UP\r\n/FILESPEC=C:\\UP\\*.XYZ\r\n' > LISTWEFT.CFG
got=0; "$BIN/listweft" /B > out 2> err || got=$?
[ "$got" -eq 0 ] || fail "listweft with warnings: exit status $got"
has_err "listweft: warning: $WORK/UP/my file.txt: left out of the index: no directory line can carry its name" \
  "listweft name left out"
has_err 'listweft: warning: C:\UP\*.XYZ: the directory specification matched no file' "listweft no match"
finish
