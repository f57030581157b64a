# A copy-mode message purge and a user purge, both with K, seen through
# strace: the new file is synced before it takes the file's name, and the
# folder is synced after the renames and before the backup is deleted, and
# again after. Skips cleanly where strace is missing or may not trace.
. "$SRC/tests/e2e/lib.sh"

need_strace

"$TOOLS/make-messages" MSGS a2 k3 a2 a4 > /dev/null
"$TOOLS/make-users" USERS --slots 20 --today 12-12-2026 'OLD TIMER,50,91' 'JANE ROE,50,1' > /dev/null
dir=$(pwd -P)

# check_order NAME TRACE: the syscalls of NAME's exchange in the right order.
check_order() {
  local name=$1 trace=$2
  awk -v d="$dir" -v n="$name" '
    index($0, "fsync(") && index($0, "<" d "/" n ".new>)") && !fnew { fnew = NR }
    index($0, "renameat2(") && index($0, "\"" d "/" n "\", ") && index($0, "\"" d "/" n ".old\"") { r1 = NR }
    index($0, "renameat2(") && index($0, "\"" d "/" n ".new\", ") { r2 = NR }
    index($0, "fsync(") && index($0, "<" d ">)") { if (r2 && !unl && !f1) f1 = NR; if (unl && !f2) f2 = NR }
    index($0, "unlink(\"" d "/" n ".old\")") { unl = NR }
    END {
      ok = fnew && r1 && r2 && f1 && unl && f2 && fnew < r1 && r1 < r2 && r2 < f1 && f1 < unl && unl < f2
      printf "%s: fsync new %d, renames %d %d, fsync folder %d, unlink old %d, fsync folder %d\n", n, fnew, r1, r2, f1, unl, f2
      exit ok ? 0 : 1
    }' "$trace" || fail "$name: the exchange is not synced in order"
}

traced -f -y -o msgs.trace -e trace=fsync,renameat2,unlink "$BIN/bx-sweep" 'MSGS /MSG:K' > msgs.out
grep -q 'MSGS: 3 Act' msgs.out || fail "the message purge did not finish"
check_order MSGS msgs.trace

traced -f -y -o users.trace -e trace=fsync,renameat2,unlink faketime '2026-12-12 10:00:00' \
  "$BIN/bx-sweep" 'USERS /USR:DELD90 K/10/90' > users.out
grep -q 'users: 1 Active' users.out || fail "the user purge did not finish"
check_order USERS users.trace
[ -e MSGS.old ] || [ -e USERS.old ] && fail "a backup stayed despite K"
finish
