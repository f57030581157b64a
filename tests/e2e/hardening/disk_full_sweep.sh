# Copy-mode purges of real files with the disk filling up at every point: a
# file-size limit (which the programs see as a full disk, error 61) of 1 KiB,
# 2 KiB and so on up to past the file's size, with the write-behind of the
# real file layer in between. After every run the file as it was is whole
# under its own name or its ".old" backup, or the run finished with the file
# a run without a limit makes; a failure is on the screen; nothing else stays.
. "$SRC/tests/e2e/lib.sh"
export DOSDRIVES="C=$WORK"
TODAY='2026-12-12 10:00:00'

# sweep_limits NAME COMMAND MARK: runs COMMAND (a tail whose file is NAME) at
# every limit; MARK is a text that only a finished run shows.
sweep_limits() {
  local name=$1 command=$2 mark=$3 limit kib
  cp "$name" "data/$name.original"
  faketime -f "$TODAY" "$BIN/bx-sweep" "$command" > out || fail "$name: the run without a limit: exit status $?"
  grep -aqF "$mark" out || fail "$name: the run without a limit did not finish"
  mv "$name" "data/$name.purged"
  rm -f "$name.old"
  cmp -s "data/$name.purged" "data/$name.original" && fail "$name: the run purged nothing"
  kib=$(( $(stat -c %s "data/$name.original") / 1024 + 2 ))
  for limit in $(seq 1 "$kib"); do
    rm -f "$name" "$name.old" "$name.new" b-sweep.log
    cp "data/$name.original" "$name"
    # The screen goes through a pipe, out of the limit's reach.
    local status=0
    (ulimit -f "$limit"; faketime -f "$TODAY" "$BIN/bx-sweep" "$command" 2>&1) | cat > out || status=$?
    local what="$name with a limit of $limit KiB"
    if cmp -s "$name" "data/$name.purged" && grep -aqF "$mark" out; then
      [ "$status" -eq 0 ] || fail "$what: a finished purge ends with exit status $status"
      continue  # the limit left room enough
    fi
    [ "$status" -eq 1 ] || fail "$what: a failed purge ends with exit status $status, not 1"
    cmp -s "$name" "data/$name.original" || cmp -s "$name.old" "data/$name.original" ||
      fail "$what: the file as it was is neither under its name nor its backup"
    grep -aqE 'acurred|error 61|not applied' out || fail "$what: no failure on the screen"
    [ ! -e "$name.new" ] || cmp -s "$name.new" "data/$name.purged" || fail "$what: a partial new file stayed"
    for f in *; do
      case "$f" in data | out | "$name" | "$name.old" | "$name.new" | b-sweep.log) ;; *) fail "$what: stray file $f" ;; esac
    done
  done
  rm -f "$name" "$name.old" "$name.new" b-sweep.log out
}

mkdir data
"$BIN/make-messages" MSGS --total 260 --random 25 > /dev/null
sweep_limits MSGS 'MSGS /MSG:DELD200 LOG' 'NODE Records:'
"$BIN/make-users" USERS --slots 200 --random 120 > /dev/null
sweep_limits USERS 'USERS /USR:DELD300 LOG/10/100' 'users:'
finish
