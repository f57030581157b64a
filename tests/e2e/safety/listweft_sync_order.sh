# The order in which listweft makes its index durable, seen in its system
# calls: in replace mode each rebuilt file is synced before it takes its
# name, the location file first, and the folder is synced after each move;
# in add mode both files are synced before the run ends. Skipped without
# strace.
. "$SRC/tests/e2e/lib.sh"

need_strace

export DOSDRIVES="C=$WORK"
dir=$(pwd -P)
printf 'C:\\UP\\NEW.ZIP\r\n' > UPLOADS.LST
printf '/FILEDIR=UPLOADS.LST\r\n' > LISTWEFT.CFG
"$BIN/listweft" /B > /dev/null  # an index to replace

line() { grep -nE -m1 -- "$1" trace.txt | cut -d: -f1; }
before() {
  if [ -z "$2" ] || [ -z "$3" ] || [ "$2" -ge "$3" ]; then fail "$1 (lines '$2' and '$3')"; fi
}
trace() { traced -f -qq -y -e trace=fsync,fdatasync,rename,renameat2,unlink,exit_group -o trace.txt "$BIN/listweft" /B > /dev/null; }

trace
for file in LWLOC:LIDX LWNAME:FIDX; do
  temporary=${file%%:*} name=${file##*:}
  synced=$(line "fsync\\([0-9]+<$dir/\\.$temporary\\.\\\$\\\$\\\$>\\) += 0")
  moved=$(line "rename\\(\"$dir/\\.$temporary\\.\\\$\\\$\\\$\", \"$dir/$name\\.DEF\"\\) = 0")
  before "replace: .$temporary.\$\$\$ is not synced before it becomes $name.DEF" "$synced" "$moved"
  folder=$(tail -n +"${moved:-1}" trace.txt | grep -nE -m1 "fsync\\([0-9]+<$dir>\\) += 0" | cut -d: -f1)
  [ -n "$folder" ] || fail "replace: the folder is not synced after $name.DEF moved in"
done
before "replace: LIDX.DEF does not move in before FIDX.DEF" \
  "$(line "rename\\(.*LIDX\\.DEF")" "$(line "rename\\(.*FIDX\\.DEF")"
if grep -qE "unlink\\(\"$dir/(FIDX|LIDX)\\.DEF" trace.txt; then fail "replace: an index file was deleted"; fi

printf '/WRITEMODE=ADD\r\n/FILEDIR=UPLOADS.LST\r\n' > LISTWEFT.CFG
trace
for name in FIDX LIDX; do
  before "add: $name.DEF is not synced before the end" \
    "$(line "fsync\\([0-9]+<$dir/$name\\.DEF>\\) += 0")" "$(line "exit_group")"
done
[ "$(wc -c < FIDX.DEF)" -eq 36 ] || fail "add: FIDX.DEF is not two records long"
finish
