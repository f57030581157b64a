# Too little room for a new copy, on a small file system of its own (a loop
# mount): with NO the purge is not run, exit status 1 and a line on stderr;
# without NO it falls back to packing in place with a warning, status 0.
. "$SRC/tests/e2e/lib.sh"
skip() { echo "skipped: $*"; exit 0; }
[ "$(id -u)" -eq 0 ] || skip "needs root to mount"
command -v mkfs.ext4 > /dev/null || skip "needs mkfs.ext4"
MNT=$WORK/mnt
mkdir -p "$MNT"
truncate -s 8M "$WORK/disk.img"
mkfs.ext4 -q -F -m 0 "$WORK/disk.img" || skip "mkfs.ext4 failed"
cleanup() { umount "$MNT" 2> /dev/null || true; rm -rf "$WORK"; }
trap cleanup EXIT
mount -o loop "$WORK/disk.img" "$MNT" 2> /dev/null || skip "no loop mount here"
export DOSDRIVES="C=$MNT"
cd "$MNT"

# A message file larger than the room left beside it.
"$BIN/make-messages" MSGS --total 32000 --max 2000 --random 600 > /dev/null
free=$(($(stat -f -c '%a * %S' . )))
size=$(stat -c %s MSGS)
dd if=/dev/zero of=FILLER bs=1024 count=$(((free - size / 2) / 1024)) status=none 2> /dev/null || true
[ "$(($(stat -f -c '%a * %S' .)))" -lt "$size" ] || skip "could not leave too little room"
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
