# A rebuilt file keeps the permissions, owner and group of the file it
# replaces: as root with any owner, and as a user who owns the file and
# belongs to its group (skipped cleanly where no such user can be arranged).
. "$SRC/tests/e2e/lib.sh"

"$TOOLS/make-messages" MSGS a2 k3 a2 > /dev/null
"$TOOLS/make-users" USERS --slots 20 --today 12-12-2026 'OLD TIMER,50,91' 'JANE ROE,50,1' > /dev/null
group=users
getent group "$group" > /dev/null || group=nogroup
chown nobody:"$group" MSGS USERS
chmod 0660 MSGS USERS

"$BIN/bx-sweep" 'MSGS /MSG:' > out
grep -q 'MSGS: 2 Act' out || fail "the message purge did not run"
faketime '2026-12-12 10:00:00' "$BIN/bx-sweep" 'USERS /USR:DELD90/10/90' > out
grep -q 'users: 1 Active' out || fail "the user purge did not run"
for f in MSGS USERS; do
  [ "$(stat -c '%a %U %G' "$f")" = "660 nobody $group" ] ||
    fail "$f rebuilt as root: $(stat -c '%a %U %G' "$f"), not 660 nobody $group"
done

# As a user of the file's group who is not root: the owner becomes the
# user, the group and the mode stay.
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv > /dev/null; then
  echo "SKIP: no root or no setpriv: the non-root rebuild is not tried"
  finish
  exit 0
fi
mkdir own
chmod 0755 "$WORK"
chown nobody:nogroup own
"$TOOLS/make-messages" own/MSGS a2 k3 a2 > /dev/null
chown nobody:"$group" own/MSGS
chmod 0660 own/MSGS
gid=$(getent group "$group" | cut -d: -f3)
as_nobody() { setpriv --reuid=nobody --regid=nogroup --groups="$gid" -- "$@"; }
if ! as_nobody test -x "$BIN/bx-sweep" || ! as_nobody test -w own; then
  echo "SKIP: user nobody cannot reach the programs or the folder here"
  finish
  exit 0
fi
(cd own && as_nobody "$BIN/bx-sweep" 'MSGS /MSG:' > ../out) || fail "the non-root run failed"
grep -q 'MSGS: 2 Act' out || fail "the non-root message purge did not run"
[ "$(stat -c '%a %U %G' own/MSGS)" = "660 nobody $group" ] ||
  fail "MSGS rebuilt by nobody: $(stat -c '%a %U %G' own/MSGS), not 660 nobody $group"
finish
