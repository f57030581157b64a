# Names that are not plain files of their own: a message file reached through
# a symbolic link is rebuilt beside its target and the link stays; a stale
# MSGS.new that is a link, a FIFO or a folder is left alone and the purge not
# applied; a file with other hard links is rebuilt with one warning; a FIFO
# named as the message, users or control file is refused at once.
. "$SRC/tests/e2e/lib.sh"

"$TOOLS/make-messages" ORIGINAL a2 k3 a2 a4 > /dev/null
cp ORIGINAL MSGS
"$BIN/bx-sweep" 'MSGS /MSG:' > /dev/null
mv MSGS PURGED
rm MSGS.old

# The message file through a link into a folder whose name holds a ".".
mkdir data.d
cp ORIGINAL data.d/MSGS.DAT
ln -s data.d/MSGS.DAT MSGS
"$BIN/bx-sweep" 'MSGS /MSG:' > out
grep -q '^Purging  MSGS  with' out || fail "the banner does not show the name as given"
[ "$(readlink MSGS)" = data.d/MSGS.DAT ] || fail "the link no longer leads to data.d/MSGS.DAT"
cmp -s data.d/MSGS.DAT PURGED || fail "the link's target was not purged"
cmp -s data.d/MSGS.old ORIGINAL || fail "no backup beside the target"
for f in MSGS.old MSGS.new data.old data.d/MSGS.new; do [ -e "$f" ] && fail "$f appeared"; done
rm -rf MSGS data.d

# A stale MSGS.new that is no plain file: left as it is, the purge not applied.
refused_new() {
  cp ORIGINAL MSGS
  local status=0
  "$BIN/bx-sweep" 'MSGS /MSG:K' > out 2> /dev/null || status=$?
  [ "$status" -eq 1 ] || fail "$1: exit status $status"
  grep -q 'Purge not applied (new file error 75):  MSGS  left as it was' out || fail "$1: the purge was not refused"
  cmp -s MSGS ORIGINAL || fail "$1: MSGS changed"
  [ -e MSGS.old ] && fail "$1: a backup appeared"
  return 0
}
echo "someone else's file" > VICTIM
cp VICTIM VICTIM.orig
ln -s VICTIM MSGS.new
refused_new "a link to another file"
cmp -s VICTIM VICTIM.orig || fail "the file the link leads to was written"
[ -L MSGS.new ] || fail "the link was removed"
rm MSGS.new
ln -s NOWHERE MSGS.new
refused_new "a dangling link"
[ -e NOWHERE ] && fail "the dangling link's target was created"
rm MSGS.new
mkfifo MSGS.new
timeout 10 bash -c "$(declare -f refused_new fail); failures=0; refused_new 'a FIFO'; exit \$failures" ||
  fail "a FIFO as MSGS.new: refused late or not at all"
[ -p MSGS.new ] || fail "the FIFO was removed"
rm MSGS.new
mkdir MSGS.new
refused_new "a folder"
rm -r MSGS.new

# Other hard links keep the old data; one warning says so.
cp ORIGINAL MSGS
ln MSGS ALIAS
"$BIN/bx-sweep" 'MSGS /MSG:' > out 2> err
cmp -s MSGS PURGED || fail "a hard-linked file was not purged"
cmp -s ALIAS ORIGINAL || fail "the other name does not keep the old data"
[ "$(grep -c 'bx-sweep: warning: .*/MSGS: has 2 hard links' err)" -eq 1 ] || fail "not one hard-link warning: $(cat err)"
rm -f MSGS MSGS.old ALIAS

# FIFOs as inputs are refused within a second, whatever the Command.
mkfifo FIFO
cp ORIGINAL MSGS
"$TOOLS/make-users" USERS --slots 20 --today 12-12-2026 'JANE ROE,50,1' > /dev/null
for tail in 'FIFO /MSG:' 'FIFO /USR:DELD90/10/90' 'MSGS /MSG:K//NF(FIFO)' 'USERS /USR:DELD90/10/90 (FIFO)' \
  'FIFO.CTL /REMOTE'; do
  [ "$tail" = 'FIFO.CTL /REMOTE' ] && { rm -f FIFO.CTL; mkfifo FIFO.CTL; }
  start=$(date +%s%N)
  status=0
  timeout 5 "$BIN/bx-sweep" "$tail" > out 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "'$tail': stopped by the timeout or not refused (status $status)"
  took=$((($(date +%s%N) - start) / 1000000))
  [ "$took" -lt 1000 ] || fail "'$tail': took $took ms"
  grep -qE 'not found|Improper command format' out || fail "'$tail': the FIFO was not refused"
  cp ORIGINAL MSGS
done
[ -p FIFO ] && [ -p FIFO.CTL ] || fail "a FIFO was replaced"
finish
