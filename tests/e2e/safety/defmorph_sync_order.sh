# The order in which defmorph makes a new configuration file durable, seen
# in its system calls: the new file is synced before it takes the output's
# name, and the folder is synced before the old file is deleted. Once with
# the names exchanged, once as on a file system that cannot exchange them.
# Skipped without strace.
. "$SRC/tests/e2e/lib.sh"

need_strace

"$BIN/make-config" 17.2B > old.cfg
dir=$(pwd -P)

# line PATTERN: the number of the first line of trace.txt that matches.
line() { grep -nE -m1 -- "$1" trace.txt | cut -d: -f1; }
# before LABEL A B: both lines are there, A first.
before() {
  if [ -z "$2" ] || [ -z "$3" ] || [ "$2" -ge "$3" ]; then fail "$1 (lines '$2' and '$3')"; fi
}

for way in exchange link; do
  printf '"17.3","LAST WEEK"\r\n' > new.cfg
  inject=()
  [ "$way" = link ] && inject=(-e inject=renameat2:error=EINVAL)
  printf '\nold.cfg\n17.2B\nnew.cfg\ny\n' |
    traced -f -qq -y "${inject[@]}" -e trace=fsync,fdatasync,rename,renameat2,link,unlink -o trace.txt \
      "$BIN/defmorph" > screen.txt
  grep -q 'FINISHED\.' screen.txt || fail "$way: the run did not finish"
  head -c 7 new.cfg | grep -qF '"17.3",' || fail "$way: new.cfg not converted"
  synced_new=$(line "^[0-9]+ +fsync\\([0-9]+<$dir/DMNEW000\\.\\\$\\\$\\\$>\\) += 0")
  synced_folder=$(line "^[0-9]+ +fsync\\([0-9]+<$dir>\\) += 0")
  if [ "$way" = exchange ]; then
    moved=$(line "renameat2\\(.*DMNEW000.*new\\.cfg\", RENAME_EXCHANGE\\) = 0")
    deleted=$(line "unlink\\(\"$dir/DMNEW000")
  else
    before "link: the backup is not linked before the new file moves in" \
      "$(line "link\\(\"$dir/new\\.cfg\", \"$dir/DMOLD000")" "$(line "rename\\(\"$dir/DMNEW000")"
    moved=$(line "rename\\(\"$dir/DMNEW000.*new\\.cfg\"\\) = 0")
    deleted=$(line "unlink\\(\"$dir/DMOLD000")
  fi
  before "$way: the new file is not synced before it takes the name" "$synced_new" "$moved"
  before "$way: the folder is not synced after the move" "$moved" "$synced_folder"
  before "$way: the old file is deleted before the folder is synced" "$synced_folder" "$deleted"
  [ "$(ls | sort | tr '\n' ' ')" = "new.cfg old.cfg screen.txt trace.txt " ] || fail "$way: files left: $(ls)"
done
finish
