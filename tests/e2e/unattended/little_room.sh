# Too little room for a new copy, on a small file system of its own (a loop
# mount): with NO the purge is not run, exit status 1 and a line on stderr;
# without NO it falls back to packing in place with a warning, status 0.
. "$SRC/tests/e2e/lib.sh"
small_disk
cd "$MNT"

# A message file larger than the room left beside it.
"$BIN/make-messages" MSGS --total 32000 --max 2000 --random 600 > /dev/null
leave_little_room MSGS
cp MSGS "$WORK/MSGS.orig"

status=0
"$BIN/bx-sweep" 'MSGS /MSG:NO' > out 2> err || status=$?
[ "$status" -eq 1 ] || fail "NO: exit status $status"
grep -q 'ABORTING PURGE ... ' out || fail "NO: the purge was not given up"
grep -qx "bx-sweep: $MNT/MSGS: purge not run: too little free space for a new copy, and NO forbids packing in place" err ||
  fail "NO: no line on stderr: $(cat err)"
cmp -s MSGS "$WORK/MSGS.orig" || fail "NO: the message file changed"

status=0
"$BIN/bx-sweep" 'MSGS /MSG:' > out 2> err || status=$?
[ "$status" -eq 0 ] || fail "fallback: exit status $status"
grep -q "Repacking  MSGS  with  PACK in PLACE  mode" out || fail "fallback: no repacking line"
grep -q "^bx-sweep: warning: $MNT/MSGS: too little free space for a new copy: packing in place, and no backup is kept" err ||
  fail "fallback: no warning on stderr: $(cat err)"
cd "$WORK"
finish
