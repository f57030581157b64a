# The bytes of a converted file: CR LF lines, no end-of-file character,
# singles as .5, 2, 1.25 and 1.5E+08, a text with a comma read back from its
# quotes, the trailing texts as item 251 says (3, 0, 100), and an input that
# ends at Ctrl-Z.
. "$SRC/tests/e2e/lib.sh"

convert() {  # convert VERSION: old.cfg -> new.cfg
  rm -f new.cfg
  printf '\nold.cfg\n%s\nnew.cfg\ny\n' "$1" | "$BIN/defmorph" > screen.txt
  [ -f new.cfg ] || { fail "no output for $1"; tail -26 screen.txt >&2; }
}

"$BIN/make-config" 17.2B '2=A,B C' 10=0.5 67=2 133=1.25 251=3 > old.cfg
convert 17.2B
printf '%s\r\n' \
  '"17.3","A,B C","T3","T4","T5","T6",700,800,900,.5,1100,1200,"T13",1400,1500,1600,1700,1800,"T19","T20","T21","T22","T23","T24","T25",2600,2700,2800,2900,3000,3100,"T32"' \
  '"T51","T52","T53","T54","T55","T56","T59T57","T59T58","T59",6000,6100,6200,6300,6400,6500,6600,2,"T68"' \
  '10900,6900,11100,11200,11300,11400,11500,11600,11700,11800,11900,12000,12100,12200,12300,12400,12500,12600,12700,12800,12900,13000,6900,13200,1.25,13400,13500,"T136",13700,13800,"T139","T140"' \
  '"L1"' '"L2"' '"L3"' > want.txt
sed -n '1p;3p;6p;15,$p' new.cfg > got.txt
expect_same want.txt got.txt "lines 1, 3, 6 and the trailing texts"
[ "$(wc -l < new.cfg)" -eq 17 ] || fail "17 lines expected"
[ "$(tr -cd '\n' < new.cfg | wc -c)" -eq "$(tr -cd '\r' < new.cfg | wc -c)" ] || fail "a line end without CR"
[ "$(tail -c 2 new.cfg | od -An -tx1 | tr -d ' ')" = "0d0a" ] || fail "the file does not end with CR LF"

# 1.5E+08, and no trailing texts for item 251 = 0 or 100.
for count in 0 100; do
  "$BIN/make-config" 17.2B 133=150000000 251=$count > old.cfg
  convert 17.2B
  [ "$(wc -l < new.cfg)" -eq 14 ] || fail "item 251 = $count: $(wc -l < new.cfg) lines, not 14"
  sed -n 6p new.cfg | grep -q ',1.5E+08,' || fail "1.5E+08 not written"
  sed -n 12p new.cfg | grep -q "^$(seq -s, 24700 100 25000),$count," || fail "item 251 = $count not kept"
done

# Ctrl-Z ends the input: what follows it is not read, the output is the same.
"$BIN/make-config" 16.1A 251=2 > old.cfg
convert 16.1A
mv new.cfg plain.cfg
"$BIN/make-config" 16.1A 251=2 --eof > old.cfg
convert 16.1A
expect_same plain.cfg new.cfg "an input ending at Ctrl-Z"
if LC_ALL=C grep -q $'\x1a' new.cfg; then fail "Ctrl-Z in the output"; fi
# ... and an item that stands only after Ctrl-Z is missing.
"$BIN/make-config" 16.1A 251=2 --cut 295 --eof > old.cfg
rm -f new.cfg
printf '\nold.cfg\n16.1A\nnew.cfg\ny\n' | "$BIN/defmorph" > screen.txt || [ $? -eq 1 ] || fail "cut by Ctrl-Z: exit status is not 1"
grep -qF 'ERROR READING FILE (Probably not version 16.1A)' screen.txt || fail "the item after Ctrl-Z was read"
[ ! -e new.cfg ] || fail "output written from a file cut by Ctrl-Z"
finish
