# listweft killed at every rename, link and delete, and at every write, of a
# replace-mode run over an existing index: FIDX.DEF and LIDX.DEF each hold
# their old content or their new one, whole, at every point (never empty or
# partial), and the next run builds the new index and clears what the killed
# one left. Skipped without strace.
. "$SRC/tests/e2e/lib.sh"

need_strace

# The drive: a folder of files, a file list, and the index and the work
# file of an older run.
mkdir -p fixture/FILES
for name in GAME.ZIP TOOL.COM README.TXT; do printf 'x' > "fixture/FILES/$name"; done
printf 'C:\\UP\\NEW%d.ZIP  an upload\r\n' 1 2 3 4 5 > fixture/UPLOADS.LST
printf 'C:\\OLD\\GONE.ZIP\r\n' > fixture/OLD.LST
printf '/FILESPEC=C:\\FILES\\*.ZIP\r\n/FILEDIR=OLD.LST\r\n' > fixture/LISTWEFT.CFG
(cd fixture && DOSDRIVES="C=$PWD" "$BIN/listweft" /B > /dev/null)
printf '/FILESPEC=C:\\FILES\r\n/FILEDIR=UPLOADS.LST\r\n' > fixture/LISTWEFT.CFG
cp fixture/FIDX.DEF old-names && cp fixture/LIDX.DEF old-locations

run_listweft() { DOSDRIVES="C=$PWD" "$@" "$BIN/listweft" /B > screen.txt; }

# A clean run gives the new index.
cp -r fixture clean
(cd clean && run_listweft)
cp clean/FIDX.DEF new-names && cp clean/LIDX.DEF new-locations
cmp -s old-names new-names && fail "the clean run left the old name file"
expected_files=$(cd clean && ls -A | sort | tr '\n' ' ')

# calls SYSCALL: how often a clean run makes the call.
calls() {
  rm -rf count && cp -r fixture count
  (cd count && run_listweft traced -f -qq -o ../count.txt)
  grep -cE "^[0-9]+ +$1\\(" count.txt || true
}

# either FILE OLD NEW: the file is one of the two, whole.
either() { cmp -s "$1" "$2" || cmp -s "$1" "$3"; }

points=0
for call in rename renameat2 link linkat unlink unlinkat write pwrite64; do
  total=$(calls "$call")
  [ "$total" -gt 0 ] || continue
  for n in $(seq 1 "$total"); do
    rm -rf run && cp -r fixture run
    (cd run && run_listweft traced -f -qq -e inject="$call":signal=KILL:when="$n" -o /dev/null) 2> /dev/null || true
    points=$((points + 1))
    either run/FIDX.DEF old-names new-names || fail "killed at $call $n of $total: FIDX.DEF is neither old nor new"
    either run/LIDX.DEF old-locations new-locations || fail "killed at $call $n of $total: LIDX.DEF is neither old nor new"
    (cd run && run_listweft) || fail "the run after a kill at $call $n failed"
    cmp -s run/FIDX.DEF new-names && cmp -s run/LIDX.DEF new-locations ||
      fail "the run after a kill at $call $n built another index"
    [ "$(cd run && ls -A | sort | tr '\n' ' ')" = "$expected_files" ] ||
      fail "after a kill at $call $n and a new run: $(cd run && ls -A | tr '\n' ' ')"
  done
  echo "$total kill points at $call"
done
[ "$points" -ge 6 ] || fail "only $points kill points"
echo "$points kill points in all (screen writes to standard output among them)"
finish
