# Two copy-mode purges of one file whose Commands overlap, 20 times; the
# first is held back in its exchange (every fsync and rename waits 250 ms).
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/safety/purge_overlap.bash"

cp ORIGINAL MSGS
"$BIN/bx-sweep" 'MSGS /MSG:' > /dev/null
mv MSGS PURGED
rm -f MSGS.old
copy_check() { cmp -s MSGS PURGED && cmp -s MSGS.old ORIGINAL; }
overlap_pairs 'MSGS /MSG:' "${OVERLAP_PAIRS:-20}" 250000 800 copy_check
finish
