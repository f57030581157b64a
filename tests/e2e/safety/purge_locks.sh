# A file that another program holds locked, with flock (util-linux) or with
# a POSIX lock (python3 fcntl.lockf), is not purged: the Command is refused
# with the file's open failure and the file keeps its bytes and its time.
# The same for the second file of a Command. Each holder skips cleanly when
# its tool is missing.
. "$SRC/tests/e2e/lib.sh"

"$TOOLS/make-messages" MSGS a2 k3 a2 a4 > /dev/null
"$TOOLS/make-users" USERS --slots 20 --today 12-12-2026 'OLD TIMER,50,91' 'JANE ROE,50,1' > /dev/null
touch -d '2020-01-02 03:04:05.123456789' MSGS USERS
cp -p MSGS MSGS.orig
cp -p USERS USERS.orig

holder=
# hold KIND FILE: FILE locked by another process until release.
hold() {
  rm -f held release
  case $1 in
    flock) flock "$2" sh -c 'touch held; while [ ! -e release ]; do sleep 0.05; done' & ;;
    lockf) python3 -c '
import fcntl, os, sys, time
f = open(sys.argv[1], "r+b")
fcntl.lockf(f, fcntl.LOCK_EX)
open("held", "w").close()
while not os.path.exists("release"):
    time.sleep(0.05)' "$2" & ;;
  esac
  holder=$!
  for _ in $(seq 100); do [ -e held ] && return 0; sleep 0.05; done
  fail "$1 never took its lock on $2"
}
release() { touch release; wait "$holder" || fail "the holder of a lock failed"; }

# refused KIND FILE TAIL TEXT: TAIL is refused with TEXT while FILE is held.
refused() {
  local kind=$1 file=$2 tail=$3 text=$4
  hold "$kind" "$file"
  local status=0
  "$BIN/bx-sweep" "$tail" > out 2> err || status=$?
  release
  [ "$status" -eq 1 ] || fail "$kind $file: exit status $status"
  grep -q "^bx-sweep: $WORK/$file: in use by another process (DOS error 70)\$" err ||
    fail "$kind on $file, '$tail': no in-use line on stderr: $(cat err)"
  grep -qF -- "$text" out || fail "$kind on $file, '$tail': no '$text' on the screen"
  grep -q 'Purging  ' out && fail "$kind on $file, '$tail': the purge ran"
  for f in MSGS USERS; do
    cmp -s "$f" "$f.orig" || fail "$kind on $file, '$tail': $f changed"
    [ "$(stat -c %y "$f")" = "$(stat -c %y "$f.orig")" ] || fail "$kind on $file, '$tail': $f has a new time"
  done
  ls MSGS.new MSGS.old USERS.new USERS.old > /dev/null 2>&1 && fail "$kind on $file, '$tail': a new file or backup appeared"
  return 0
}

kinds=""
command -v flock > /dev/null && kinds="flock" || echo "SKIP: no flock; flock holders not tried"
command -v python3 > /dev/null && kinds="$kinds lockf" || echo "SKIP: no python3; POSIX lock holders not tried"
for kind in $kinds; do
  refused "$kind" MSGS 'MSGS /MSG:K' "The file  MSGS  not found"
  refused "$kind" MSGS 'MSGS /MSG:PIP' "The file  MSGS  not found"
  refused "$kind" USERS 'USERS /USR:DELD90 K/10/90' "The file  USERS  not found"
  refused "$kind" USERS 'MSGS /MSG:K//NF(USERS)' "User file compare .. Improper command format or file not found"
  refused "$kind" MSGS 'USERS /USR:DELD90 K/10/90 (MSGS)' "Msg file update .. Improper command format or file not found"
done

# Unheld, the same Command runs, and nothing stays locked after the run.
"$BIN/bx-sweep" 'MSGS /MSG:K' > out
grep -q 'MSGS: 3 Act' out || fail "the unheld purge did not run"
flock -n MSGS true || fail "MSGS stayed locked after the run"
finish
