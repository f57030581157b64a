# defmorph on bad input: configuration files with a line of a million
# characters, with binary bytes, with NUL bytes in a text and in a number, and
# output names with "..". Each run ends by itself (exit status 0, or 1 when nothing was converted) and its
# status-line message, and writes no file but the output it names.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/hardening/helpers.bash"

"$BIN/make-config" 17.2B > good.cfg
FIXTURES="good.cfg long.cfg binary.cfg nul-text.cfg nul-number.cfg"
# Item 3 of a million characters; every byte value, over and over; a NUL and
# a 255 inside a quoted text; a NUL inside a number.
{ printf '"X1","T2","'; head -c 1000000 /dev/zero | tr '\0' 'L'; printf '"'; tail -c +15 good.cfg; } > long.cfg
for _ in $(seq 40); do printf "$(printf '\\%03o' $(seq 0 255))"; done > binary.cfg
sed 's/"T5"/"T\x005\xff"/' good.cfg > nul-text.cfg
sed 's/,700,/,7\x000,/' good.cfg > nul-number.cfg
head -c 20 long.cfg | grep -q '^"X1","T2","LLLL' || fail "long.cfg is not what the test means"

status_row() { awk 'NR % 26 == 17' out | tail -1; }
convert() {  # convert LABEL INPUT OUTPUT [STATUS]: an interactive run, confirmed
  printf '\n%s\n17.2B\n%s\ny\n' "$2" "$3" > keys
  bounded "$1" "${4:-0}" "$BIN/defmorph" < keys
  rm keys
}
bounded() {  # as the helper's, with the keys on standard input
  local label=$1 expected=$2 status=0
  shift 2
  timeout 60 "$@" < keys > out 2> err || status=$?
  [ "$status" -ne 124 ] || fail "$label: still running after 60 s"
  [ "$status" -eq "$expected" ] || [ "$status" -eq 124 ] || fail "$label: exit status $status"
}

convert "a million characters" long.cfg new.cfg
grep -q 'FINISHED\.' out || fail "a million characters: not converted"
[ "$(head -c 12 new.cfg)" = '"17.3","T2",' ] || fail "a million characters: the output begins wrongly"
[ "$(awk 'NR == 1 { print length($0) }' new.cfg)" -gt 1000000 ] || fail "a million characters: the text is not on line 1"
[ "$(wc -l < new.cfg)" -eq 14 ] || fail "a million characters: not 14 lines"
rm new.cfg

for input in binary nul-number; do
  convert "$input" "$input.cfg" new.cfg 1
  status_row | grep -qF 'ERROR READING FILE (Probably not version 17.2B)' || fail "$input: no reading error shown"
  [ ! -e new.cfg ] || fail "$input: an output was written"
done

convert "NUL in a text" nul-text.cfg new.cfg
grep -q 'FINISHED\.' out || fail "NUL in a text: not converted"
[ "$(tr -cd '\000' < new.cfg | wc -c)" -eq 1 ] || fail "NUL in a text: the NUL was not carried"
tr -d '\000' < new.cfg | grep -aqF "$(printf '"T5\377"')" || fail "NUL in a text: the text was not carried as it was"
rm new.cfg
only_files "bad configuration files"

# An output name climbing above the drive lands at its root, never beside it.
convert "output above the drive" good.cfg '..\..\..\..\..\OUT.CFG'
grep -q 'FINISHED\.' out || fail "output above the drive: not converted"
only_files "output above the drive" ../OUT.CFG
outside_untouched
finish
