# DOS specifications on real folders: names ignoring case, drive mapping,
# missing files and folders.
. "$SRC/tests/e2e/lib.sh"
probe() { "$TOOLS/dosfs-probe" "$@" || true; }
unset DOSDRIVES

mkdir -p Sub/deeper
printf 'one\r\ntwo\n' >Sub/file.txt
printf 'x' >msgs.dat

# A file specification in capitals finds the lower-case file.
[ "$(probe cat 'SUB\FILE.TXT')" = $'one\ntwo' ] || fail "capitals do not find Sub/file.txt"
[ "$(probe cat 'c:sub/File.Txt')" = $'one\ntwo' ] || fail "C: with a relative path"
[ "$(probe exists MSGS.DAT)" = yes ] || fail "MSGS.DAT does not find msgs.dat"

# Missing file 53, missing folder 76, drive that is not mounted 71.
[ "$(probe cat NONE.TXT)" = "error 53" ] || fail "missing file is not 53"
[ "$(probe remove NONE.TXT)" = "error 53" ] || fail "removing a missing file is not 53"
[ "$(probe cat 'NOWHERE\FILE.TXT')" = "error 76" ] || fail "missing folder is not 76"
[ "$(probe cat 'D:\SUB\FILE.TXT')" = "error 71" ] || fail "unmounted drive D: is not 71"

# DOSDRIVES mounts drives; D:\SUB\FILE lands below the folder mounted as D.
export DOSDRIVES="C=/nonexistent;D=$WORK"
[ "$(probe path 'D:\SUB\FILE.TXT')" = "$WORK/Sub/file.txt" ] || fail "D:\\SUB\\FILE.TXT maps to $(probe path 'D:\SUB\FILE.TXT')"
[ "$(probe path 'd:\sub\..\SUB\DEEPER\NEW.DAT')" = "$WORK/Sub/deeper/NEW.DAT" ] || fail "a new name is kept as given"
probe append 'D:\SUB\LOG.TXT' first second >/dev/null
probe append 'D:\sub\log.txt' third >/dev/null
printf 'first\r\nsecond\r\nthird\r\n' >expected.log
expect_same expected.log Sub/LOG.TXT "appended CR LF lines"
# The current drive C: keeps the working directory for relative names.
[ "$(probe exists MSGS.DAT)" = yes ] || fail "relative names follow the working directory"

# Renames keep the data and never replace a file.
probe rename 'D:\MSGS.DAT' 'D:\MSGS.OLD' >/dev/null
[ -f MSGS.OLD ] && [ ! -e msgs.dat ] || fail "rename did not move msgs.dat to MSGS.OLD"
printf 'y' >other
[ "$(probe rename 'D:\OTHER' 'D:\msgs.old')" = "error 58" ] || fail "rename onto an existing file"
[ "$(cat MSGS.OLD)" = x ] || fail "the rename target was changed"

# Listings with wildcards, in DOS form.
listing=$(probe list 'd:\sub\*.*')
[ "$listing" = $'D:\\SUB\nfile LOG.TXT 22\ndir  deeper 0\nfile file.txt 9' ] || fail "listing: $listing"
[ "$(probe list 'D:\SUB\F?LE.*')" = $'D:\\SUB\nfile file.txt 9' ] || fail "listing with ?"
[ "$(probe list 'D:\NONE\*.*')" = "error 76" ] || fail "listing a missing folder"

finish
