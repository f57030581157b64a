# Two bx-sweep runs on one message file whose Commands overlap: the first is
# held back inside its Command by strace (each call of the kinds it delays
# waits), the second starts at a random moment meanwhile. Exactly one of the
# two runs, the other is refused with the file's open failure, and the data
# is whole every time. Source after lib.sh; skips cleanly without strace.

need_strace

seed=${OVERLAP_SEED:-$(date +%s)}
RANDOM=$seed
"$TOOLS/make-messages" ORIGINAL a2 k3 a2 a4 m2 k2 a3 > /dev/null

# overlap_pairs TAIL PAIRS DELAY_US MAX_OFFSET_MS CHECK: PAIRS pairs of runs of
# TAIL; the first run's delayed calls each wait DELAY_US, the second starts
# up to MAX_OFFSET_MS after the first holds its lock. CHECK is a function
# that tells whether the files are as one whole run leaves them.
overlap_pairs() {
  local tail=$1 pairs=$2 delay=$3 offset=$4 check=$5
  local pair refusedA=0 refusedB=0 ms
  for pair in $(seq 1 "$pairs"); do
    rm -f MSGS MSGS.old MSGS.new a.trace a.out b.out
    cp ORIGINAL MSGS
    traced -f -o a.trace -e trace=flock,fsync,renameat2 \
      -e inject=fsync:delay_enter="$delay" -e inject=renameat2:delay_enter="$delay" \
      "$BIN/bx-sweep" "$tail" > a.out 2>&1 &
    local a=$!
    for _ in $(seq 200); do grep -q 'flock(.*= 0' a.trace 2> /dev/null && break; sleep 0.01; done
    ms=$((RANDOM % offset))
    sleep "$(printf '0.%03d' "$ms")"
    local statusA=0 statusB=0
    "$BIN/bx-sweep" "$tail" > b.out 2>&1 || statusB=$?
    wait "$a" || statusA=$?
    # The run that purged ends with 0, the refused one with 1.
    [ "$((statusA + statusB))" -eq 1 ] && [ "$((statusA * statusB))" -eq 0 ] ||
      fail "pair $pair: exit statuses $statusA and $statusB"
    local what="pair $pair (seed $seed, second run $ms ms after the lock)"
    grep -q 'The file  MSGS  not found' a.out && refusedA=$((refusedA + 1))
    grep -q 'The file  MSGS  not found' b.out && refusedB=$((refusedB + 1))
    local ran=0
    grep -q 'MSGS: 5 Act' a.out && ran=$((ran + 1))
    grep -q 'MSGS: 5 Act' b.out && ran=$((ran + 1))
    [ "$ran" -eq 1 ] || fail "$what: $ran runs purged, not one"
    [ "$(cat a.out b.out | grep -c 'The file  MSGS  not found')" -eq 1 ] || fail "$what: not exactly one run refused"
    "$check" || fail "$what: the files are not as one whole run leaves them"
    [ -e MSGS.new ] && fail "$what: MSGS.new stayed behind"
  done
  echo "$tail: $pairs pairs, refused: first run $refusedA, second run $refusedB; failures so far: $failures"
}
