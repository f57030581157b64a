# A file-size limit stands in for a full disk: writes fail with error 61, also
# when the failing bytes went out from the write-behind buffer, and nothing
# kills the program.
. "$SRC/tests/e2e/lib.sh"
probe() { "$TOOLS/dosfs-probe" "$@" || true; }
unset DOSDRIVES

# 8 KiB allowed: 100 records of 128 bytes do not fit. The records wait in the
# write-behind buffer, so the failure shows when it goes out at close.
out=$( (ulimit -f 8; probe records MSGS.NEW 100) )
[ "$out" = "error 61" ] || fail "records past the limit: '$out'"
# Within the limit all is well.
out=$( (ulimit -f 8; probe records SMALL.DAT 64) )
[ -z "$out" ] || fail "records within the limit: '$out'"
[ "$(probe record SMALL.DAT 64)" = "record 64" ] || fail "record 64 of SMALL.DAT"
[ "$(probe record SMALL.DAT 65)" = "" ] || fail "past the end is NUL bytes"
[ "$(probe record SMALL.DAT 0)" = "error 63" ] || fail "record 0 is error 63"

# Text lines: the limit shows as 61 at the latest when the file is closed.
head -c 8180 /dev/zero >big.log
out=$( (ulimit -f 8; probe append BIG.LOG "a line that crosses the limit of the file size") )
[ "$out" = "error 61" ] || fail "text append past the limit: '$out'"

finish
