# Packing in place ("PIP") killed with SIGKILL at every write to the file
# (each pwrite64 in turn, from the first to the last of a whole run); see
# pack_kill.py for what is checked after each kill. Two files: small gaps
# (short killed messages between long kept ones, so kept messages overlap
# their own old place, one of them longer than the copy buffer) and large
# gaps (long killed messages between short kept ones), and one of random
# messages.
. "$SRC/tests/e2e/lib.sh"

if ! command -v strace > /dev/null || ! command -v python3 > /dev/null; then
  echo "strace or python3 missing: test skipped"
  finish
  exit 0
fi
if ! strace -f -o /dev/null -e inject=pwrite64:signal=KILL:when=1 true 2> /dev/null; then
  echo "strace cannot inject signals here: test skipped"
  finish
  exit 0
fi

# kill_every_write NAME MAKE-MESSAGES-ARGS...
kill_every_write() {
  local name=$1 result
  shift
  "$TOOLS/make-messages" "$name.orig" "$@" > /dev/null
  if result=$(python3 "$SRC/tests/e2e/safety/pack_kill.py" "$BIN/bx-sweep" "$name.orig"); then
    echo "$name: $result"
  else
    fail "$name:
$result"
  fi
}

# Small gaps: a message moves by 2 or 3 records and overlaps its old place.
kill_every_write small --total 700 --nodes 2 a3 k2 a20 k2 a30 k3 a25 x a40 k2 a140 k3 a12 k2 a60 a5 k3 a9
# Large gaps: every kept message lands wholly below its old place.
kill_every_write large --total 500 --nodes 2 a4 k40 a6 k30 a3 a5 k60 a8 k25 a2 k50 a130 k20 a7
# Random messages of 2 to 20 records, some killed, now and then a damaged record.
kill_every_write random --total 2600 --nodes 3 --seed 7 --random 200
finish
