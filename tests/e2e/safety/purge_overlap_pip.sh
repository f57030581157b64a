# Two purges packing one file in place whose Commands overlap, 20 times; the
# first is held back before its summary (its fsync waits 800 ms).
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/safety/purge_overlap.bash"

cp ORIGINAL MSGS
"$BIN/bx-sweep" 'MSGS /MSG:PIP' > /dev/null
mv MSGS PACKED
pip_check() { cmp -s MSGS PACKED && [ ! -e MSGS.old ]; }
overlap_pairs 'MSGS /MSG:PIP' "${OVERLAP_PAIRS:-20}" 800000 600 pip_check
finish
