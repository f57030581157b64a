# Shared helpers of the end-to-end tests. Source it: . "$SRC/tests/e2e/lib.sh"
# BIN is the folder of the built programs, SRC the source tree (set by ctest).
set -euo pipefail
: "${BIN:?BIN must name the folder of the built programs}"
: "${SRC:?SRC must name the source tree}"
# The tests' own wrappers (faketime) come first.
export PATH="$SRC/tests/e2e/bin:$PATH"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# expect_same EXPECTED_FILE ACTUAL_FILE LABEL: byte-for-byte, with a diff on failure.
expect_same() {
  if ! cmp -s "$1" "$2"; then
    fail "$3"
    diff <(od -c "$1") <(od -c "$2") | head -40 >&2 || true
  fi
}

# finish: ends the script, failing when any check failed.
finish() {
  if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed" >&2; exit 1; fi
  echo "all checks passed"
}

# traced ARGS...: strace ARGS... The leak checker of a sanitizer build cannot
# run in a traced program, so it is off for traced runs only.
traced() { ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace "$@"; }

# need_strace: ends the test as skipped (it passes) where strace is missing or
# may not trace.
need_strace() {
  if ! command -v strace > /dev/null || ! strace -f -o /dev/null true 2> /dev/null; then
    echo "skipped: strace is missing or cannot trace here"
    finish
    exit 0
  fi
}

# own_process PATH: the pid of the newest process running PATH in this test's
# folder; empty when there is none. Tests run side by side, each with
# processes of its own.
own_process() {
  local p
  for p in $(pgrep -f "^$1" || true); do
    if [ "$(readlink "/proc/$p/cwd" 2> /dev/null)" = "$(pwd -P)" ]; then echo "$p"; fi
  done | tail -1
}

# small_disk: mounts a file system of 8 MB of its own at MNT ($WORK/mnt),
# removed with WORK when the script ends, and makes it drive C:. Ends the test
# as skipped (it passes) where the machine cannot (not root, no mkfs.ext4, no
# loop device).
small_disk() {
  skip_small_disk() { echo "skipped: $*"; exit 0; }
  [ "$(id -u)" -eq 0 ] || skip_small_disk "needs root to mount"
  command -v mkfs.ext4 > /dev/null || skip_small_disk "needs mkfs.ext4"
  MNT=$WORK/mnt
  mkdir -p "$MNT"
  truncate -s 8M "$WORK/disk.img"
  mkfs.ext4 -q -F -m 0 "$WORK/disk.img" || skip_small_disk "mkfs.ext4 failed"
  trap 'umount "$MNT" 2> /dev/null || true; rm -rf "$WORK"' EXIT
  mount -o loop "$WORK/disk.img" "$MNT" 2> /dev/null || skip_small_disk "no loop mount here"
  export DOSDRIVES="C=$MNT"
}

# leave_little_room FILE: fills the current folder's file system (FILLER) so
# that the room left is less than FILE's size, about half of it; ends the
# test as skipped where it cannot.
leave_little_room() {
  local free size
  free=$(($(stat -f -c '%a * %S' .)))
  size=$(stat -c %s "$1")
  dd if=/dev/zero of=FILLER bs=1024 count=$(((free - size / 2) / 1024)) status=none 2> /dev/null || true
  [ "$(($(stat -f -c '%a * %S' .)))" -lt "$size" ] || { echo "skipped: could not leave too little room"; exit 0; }
}
