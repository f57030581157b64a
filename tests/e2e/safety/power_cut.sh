# A power cut a few seconds after each run, once the journal has committed:
# every file the run rewrote is whole afterwards, its new content under its
# own name. The cut is the file system's shutdown without a log flush, on an
# ext4 image mounted through a loop device; skipped where that cannot be had.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"
. "$SRC/tests/e2e/bxsweep_users/helpers.bash"

skip() { echo "skipped: $*"; exit 0; }
[ "$(id -u)" -eq 0 ] || skip "needs root to mount"
command -v mkfs.ext4 >/dev/null && command -v python3 >/dev/null || skip "needs mkfs.ext4 and python3"

IMAGE=$WORK/disk.img
MNT=$WORK/mnt
mkdir -p "$MNT"
truncate -s 64M "$IMAGE"
mkfs.ext4 -q -F "$IMAGE" || skip "mkfs.ext4 failed"
cleanup() { umount "$MNT" 2>/dev/null || true; rm -rf "$WORK"; }
trap cleanup EXIT
mount_disk() { mount -o loop,commit=1 "$IMAGE" "$MNT"; }
mount_disk 2>/dev/null || skip "no loop mount here"
umount "$MNT"

# cut: waits for the journal (committing every second) to take the run's
# changes, then stops the file system at once, as a power cut would, and
# mounts it again.
cut() {
  sleep 3
  python3 - "$MNT" <<'PY'
import fcntl, os, struct, sys
fd = os.open(sys.argv[1], os.O_RDONLY)
fcntl.ioctl(fd, 0x8004587D, struct.pack("I", 2))  # shutdown, log not flushed
PY
  umount "$MNT"
  mount_disk
}

# run_cut LABEL COMMAND...: a fresh file system holding the files of ref/,
# the command run in it as drive C:, the power cut.
run_cut() {
  local label=$1
  shift
  mount_disk
  rm -rf "${MNT:?}"/*
  cp -a ref/. "$MNT"/
  sync
  (cd "$MNT" && DOSDRIVES="C=$MNT" "$@" > /dev/null 2>&1) || true
  cut
  echo "$label: after the cut: $(cd "$MNT" && stat -c "%n %s" * | tr "\n" " ")"
}

mkdir ref want
cd ref
messages MSGS --seed 7 --random 400 --max 600 --today 12-12-2026
users USERS --slots 200 "OLD TIMER,50,400" "ACE ACTIVE,50,9" "JANE ROE,50,0" "ANN EXEMPT,100,700"
"$BIN/make-config" 17.1C '33=E:\BBS' > CONFIG.DEF
cd ..

# The expected files: the same runs on an ordinary folder.
cp -a ref/. want/
(cd want && DOSDRIVES="C=$WORK/want" sweep MSGS /MSG:DELD365 K > /dev/null &&
  DOSDRIVES="C=$WORK/want" sweep USERS /USR:DELD90 K/10/100 > /dev/null &&
  printf 'y\n' | DOSDRIVES="C=$WORK/want" "$BIN/defmorph" CONFIG.DEF 17.1c CONFIG.DEF > /dev/null)
cmp -s ref/MSGS want/MSGS && fail "the message purge changed nothing to check"
cmp -s ref/USERS want/USERS && fail "the user purge changed nothing to check"
cmp -s ref/CONFIG.DEF want/CONFIG.DEF && fail "the conversion changed nothing to check"

run_cut "message purge" faketime -f "$TODAY" "$BIN/bx-sweep" MSGS /MSG:DELD365 K
expect_same want/MSGS "$MNT/MSGS" "message purge: the purged file whole under its name after a power cut"
umount "$MNT"

run_cut "user purge" faketime -f "$TODAY" "$BIN/bx-sweep" USERS /USR:DELD90 K/10/100
expect_same want/USERS "$MNT/USERS" "user purge: the rebuilt users file whole under its name after a power cut"
umount "$MNT"

run_cut "conversion" sh -c "printf 'y\n' | '$BIN/defmorph' CONFIG.DEF 17.1c CONFIG.DEF"
expect_same want/CONFIG.DEF "$MNT/CONFIG.DEF" "conversion: the new configuration whole under its name after a power cut"
umount "$MNT"
finish
