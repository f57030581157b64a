# A copy-mode purge of a large message file killed with SIGKILL at random
# moments: after every kill the messages as they were are whole under the
# file's own name or its ".old" backup (or the run had finished, and the file
# is the purged one), and no other file has appeared.
#
# KILL_RUNS (default 30) runs, each killed after a random delay within the
# time a whole run takes; KILL_SEED fixes the delays (it is printed on a
# failure).
. "$SRC/tests/e2e/lib.sh"

runs=${KILL_RUNS:-30}
seed=${KILL_SEED:-$(date +%s)}
RANDOM=$seed

mkdir data
# 32,000 records: active, killed and marked messages, now and then a damaged record.
"$TOOLS/make-messages" data/ORIGINAL --total 32000 --fill --max 5000 > /dev/null
cp data/ORIGINAL MSGS

now_ms() { date +%s%3N; }

# A whole run gives the purged file and the time a run takes.
start=$(now_ms)
"$BIN/bx-sweep" 'MSGS /MSG:' > /dev/null
took=$(( $(now_ms) - start ))
cmp -s MSGS.old data/ORIGINAL || fail "a whole run left no backup of the original"
mv MSGS data/PURGED
rm -f MSGS.old
cmp -s data/PURGED data/ORIGINAL && fail "the whole run purged nothing; the test would prove little"
[ "$took" -ge 1 ] || took=1
window=$(( took + 3 ))  # a few kills come after the end

for run in $(seq 1 "$runs"); do
  rm -f MSGS MSGS.old MSGS.new b-sweep.log
  cp data/ORIGINAL MSGS
  options=""
  [ $((run % 2)) -eq 0 ] && options="K LOG"
  delay_ms=$(( RANDOM % window ))
  "$BIN/bx-sweep" "MSGS /MSG:$options" > /dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -KILL "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true

  what="run $run (seed $seed, killed after ${delay_ms} ms of a ${took} ms run, options '$options')"
  if cmp -s MSGS data/ORIGINAL || cmp -s MSGS.old data/ORIGINAL; then
    :
  elif cmp -s MSGS data/PURGED && [ -n "$options" ]; then
    :  # finished with K: the backup is gone by request
  else
    fail "$what: the original messages are neither under MSGS nor under MSGS.old"
  fi
  if [ -e MSGS.new ] && [ -e MSGS ] && cmp -s MSGS data/PURGED; then
    fail "$what: the new file stayed behind after it took the file's place"
  fi
  for f in *; do
    case "$f" in
      data | MSGS | MSGS.old | MSGS.new | b-sweep.log) ;;
      *) fail "$what: unexpected file $f" ;;
    esac
  done
done
finish
