# A full disk (a file-size limit) while writing the index stops the run with
# the failure named; every record written before it stays whole.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/listweft/helpers.bash"

for i in $(seq 1 100); do printf 'C:\\AREA\\FILE%d.ZIP  a file\r\n' "$i"; done > big.lst
config '/FILEDIR=BIG.LST'
# ulimit -f 1: files of at most one block (1,024 bytes in bash), 56 name records.
if (ulimit -f 1; listweft /B > screen.txt); then fail "a full disk went unreported"; fi
tail -2 screen.txt > tail.txt
expect_text "Disk full (error 61)
LISTWEFT stopped while processing file list BIG.LST
" tail.txt "disk full report"
# Every whole record is right; the limit may cut the last one short.
size=$(stat -c %s FIDX.DEF)
whole=$((size / 18))
[ "$whole" -gt 0 ] && [ "$whole" -lt 100 ] || fail "FIDX.DEF is $size bytes"
for n in $(seq 1 "$whole"); do
  name_rec "FILE$n.ZIP" 1 > want.txt
  slice FIDX.DEF $(((n - 1) * 18)) 18 > got.txt
  expect_same want.txt got.txt "record $n kept"
done
name_rec "FILE$((whole + 1)).ZIP" 1 | head -c $((size % 18)) > want.txt
slice FIDX.DEF $((whole * 18)) 18 > got.txt
expect_same want.txt got.txt "the cut record"
loc_rec 'C:\AREA\' > want.txt
expect_same want.txt LIDX.DEF "location kept"

finish
