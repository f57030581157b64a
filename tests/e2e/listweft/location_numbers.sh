# Location numbers: alternating directories reuse their numbers, and numbers
# of one, two and three digits stand right-justified in their 4-byte field.
# Past 999 locations the run stops with the limit named, keeping what it wrote.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/listweft/helpers.bash"

crlf_lines alternate.lst 'C:\A\ONE.TXT' 'C:\A\TWO.TXT' 'C:\B\THREE.TXT' 'C:\A\FOUR.TXT' \
  ' Directory of C:\B' 'FIVE.TXT' ' Directory of C:\A' 'SIX.TXT'
config '/FILEDIR=ALTERNATE.LST'
listweft /B > /dev/null || fail "alternate: exit status $?"
{
  name_rec ONE.TXT 1; name_rec TWO.TXT 1; name_rec THREE.TXT 2
  name_rec FOUR.TXT 1; name_rec FIVE.TXT 2; name_rec SIX.TXT 1
} > expected_names.txt
{ loc_rec 'C:\A\'; loc_rec 'C:\B\'; } > expected_locations.txt
expect_same expected_names.txt FIDX.DEF "alternating names"
expect_same expected_locations.txt LIDX.DEF "alternating locations"

for i in $(seq 1 1001); do printf 'C:\\D%d\\F%d.TXT\r\n' "$i" "$i"; done > many.lst
config '/FILEDIR=MANY.LST'
if listweft /B > screen.txt; then fail "1001 locations did not stop the run"; fi
expect_size FIDX.DEF $((999 * 18))
expect_size LIDX.DEF $((999 * 66))
for n in 1 9 10 99 100 999; do
  name_rec "F$n.TXT" "$n" > want.txt
  slice FIDX.DEF $(((n - 1) * 18)) 18 > got.txt
  expect_same want.txt got.txt "name record $n"
  loc_rec "C:\\D$n\\" > want.txt
  slice LIDX.DEF $(((n - 1) * 66)) 66 > got.txt
  expect_same want.txt got.txt "location record $n"
done
[ "$(slice FIDX.DEF 12 4)" = "   1" ] || fail "location 1 field"
[ "$(slice FIDX.DEF $((9 * 18 + 12)) 4)" = "  10" ] || fail "location 10 field"
[ "$(slice FIDX.DEF $((99 * 18 + 12)) 4)" = " 100" ] || fail "location 100 field"
tail -2 screen.txt > tail.txt
expect_text "Too many locations: an index holds at most 999
LISTWEFT stopped while processing file list MANY.LST
" tail.txt "limit report"

finish
