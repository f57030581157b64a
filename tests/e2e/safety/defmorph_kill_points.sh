# defmorph killed at every rename, link and delete, and at every write, of a
# conversion onto an existing output: the output's name holds the old file
# or the new one, whole, at every point, and the next run finishes the work
# and clears what the killed one left. Once with the names exchanged in one
# step, once as on a file system without that (a hard-linked backup, then a
# replacing rename). Skipped without strace.
. "$SRC/tests/e2e/lib.sh"

need_strace

"$BIN/make-config" 17.2B > input.cfg
printf '"17.3","THE CONVERSION OF LAST WEEK"\r\n' > before.cfg
keys() { printf '\nold.cfg\n17.2B\nnew.cfg\ny\n'; }

# A clean run gives the new file.
mkdir clean && cp input.cfg clean/old.cfg && cp before.cfg clean/new.cfg
(cd clean && keys | "$BIN/defmorph" > /dev/null)
cp clean/new.cfg after.cfg
cmp -s after.cfg before.cfg && fail "the clean run changed nothing"

# calls SYSCALL [STRACE OPTIONS]: how often a clean run makes the call.
calls() {
  local call=$1
  shift
  rm -rf count && mkdir count && cp input.cfg count/old.cfg && cp before.cfg count/new.cfg
  (cd count && keys | traced -f -qq "$@" -o ../count.txt "$BIN/defmorph" > /dev/null)
  grep -cE "^[0-9]+ +$call\(" count.txt || true
}

points=0
# sweep LABEL SYSCALL [STRACE OPTIONS]: a killed run at each call in turn.
sweep() {
  local label=$1 call=$2 n total
  shift 2
  total=$(calls "$call" "$@")
  [ "$total" -gt 0 ] || { fail "$label: no $call call to kill at"; return; }
  for n in $(seq 1 "$total"); do
    rm -rf run && mkdir run && cp input.cfg run/old.cfg && cp before.cfg run/new.cfg
    (cd run && keys | traced -f -qq "$@" -e inject="$call":signal=KILL:when="$n" -o /dev/null \
      "$BIN/defmorph" > /dev/null) 2> /dev/null || true
    points=$((points + 1))
    if ! cmp -s run/new.cfg before.cfg && ! cmp -s run/new.cfg after.cfg; then
      fail "$label: killed at $call $n of $total: new.cfg is neither the old file nor the new one"
    fi
    cmp -s run/old.cfg input.cfg || fail "$label: killed at $call $n: the input changed"
    # The next run, on the same kind of file system, finishes, and nothing
    # of the killed one stays.
    (cd run && keys | traced -f -qq "$@" -o /dev/null "$BIN/defmorph" > screen.txt) || true
    grep -q 'FINISHED\.' run/screen.txt || fail "$label: the run after a kill at $call $n did not finish"
    cmp -s run/new.cfg after.cfg || fail "$label: the run after a kill at $call $n left another file"
    [ "$(cd run && ls | sort | tr '\n' ' ')" = "new.cfg old.cfg screen.txt " ] ||
      fail "$label: after a kill at $call $n and a new run: $(cd run && ls | tr '\n' ' ')"
  done
  echo "$label: $total kill points at $call"
}

for call in rename renameat2 link linkat unlink unlinkat write pwrite64; do
  total=$(calls "$call")
  [ "$total" -eq 0 ] || sweep "exchange" "$call"
done
# Without an exchange: every renameat2 is refused as by a file system that
# cannot, so the backup link and the replacing rename are taken.
for call in rename link linkat unlink unlinkat write pwrite64; do
  total=$(calls "$call" -e inject=renameat2:error=EINVAL)
  [ "$total" -eq 0 ] || sweep "no exchange" "$call" -e inject=renameat2:error=EINVAL
done
[ "$points" -ge 8 ] || fail "only $points kill points"
echo "$points kill points in all (screen writes to standard output among them)"
finish
