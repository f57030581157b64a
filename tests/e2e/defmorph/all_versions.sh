# Converts a generated file of each of the eleven older versions, every item
# holding its own value, and checks all 315 items of each result against
# expected_items.txt, then the shape of the file: CR LF lines, the three
# trailing texts, no end-of-file character.
. "$SRC/tests/e2e/lib.sh"

HERE="$SRC/tests/e2e/defmorph"
VERSIONS=(14.1D 15.1A 15.1B 15.1C 16.1A 17.1A 17.1B 17.1C 17.1D 17.2A 17.2B)
COLUMNS_OF=(1 2 3 4 5 6 6 6 6 7 7)
# Old values A and B, read only from 14.1D to 15.1C files.
OLD_VALUES=("A=-1 B=11" "A=5 B=12" "A=0 B=13" "A=-1 B=14" "" "" "" "" "" "" "")
OVERRIDES=(
  '2=A,B C' 10=0.5 67=2.000 133=150000000 '33=D:\BBS\MAIN'
  53=C:MENU '54=X:\A:B' '58=C:\MENUS\T58' '59=E:\MENUS\'
  131=500 153=HLX 154=ABC 155=DGLNSUV 156=ABCDE 251=3 267=32767
)

# Items of a 17.3 file, one "ITEM|VALUE" per line (texts keep their quotes),
# then the trailing lines as "T1|..." and so on.
items_of() {
  LC_ALL=C awk '
    { sub(/\r$/, "") }
    NR <= 14 {
      value = ""; quoted = 0
      for (i = 1; i <= length($0); i++) {
        c = substr($0, i, 1)
        if (c == "\"") quoted = !quoted
        if (c == "," && !quoted) { print ++n "|" value; value = ""; continue }
        value = value c
      }
      print ++n "|" value
      next
    }
    { print "T" (NR - 14) "|" $0 }' "$1"
}

# Expected "ITEM|VALUE" for table column $1, given the input values in $2.
expected_of() {
  LC_ALL=C awk -F'|' -v col="$1" '
    FILENAME == ARGV[1] { own[$1] = substr($0, index($0, "|") + 1); next }
    /^#/ || NF == 0 { next }
    NF == 3 { rule[$1] = (col <= $2) ? $3 : "="; next }
    NF == 8 { rule[$1] = $(col + 1); next }
    { print "bad table line: " $0 > "/dev/stderr"; exit 1 }
    END {
      for (item = 1; item <= 315; item++) {
        v = (item in rule) ? rule[item] : "="
        if (v == "=") v = own[item]
        gsub(/\\e/, "\033", v)
        print item "|" v
      }
      print "T1|\"L1\""; print "T2|\"L2\""; print "T3|\"L3\""
    }' "$2" "$HERE/expected_items.txt"
}

for i in "${!VERSIONS[@]}"; do
  v=${VERSIONS[$i]}
  # shellcheck disable=SC2206
  extra=(${OLD_VALUES[$i]})
  "$BIN/make-config" "$v" "${OVERRIDES[@]}" "${extra[@]}" > old.cfg
  "$BIN/make-config" "$v" --values "${OVERRIDES[@]}" > own.txt
  rm -f new.cfg
  printf '\nold.cfg\n%s\nnew.cfg\ny\n' "$v" | "$BIN/defmorph" > screen.txt
  if [ ! -f new.cfg ]; then fail "$v: no output file"; tail -30 screen.txt >&2; continue; fi

  items_of new.cfg > got.txt
  expected_of "${COLUMNS_OF[$i]}" own.txt > want.txt
  if ! cmp -s want.txt got.txt; then
    fail "$v: items differ (expected < > converted)"
    diff want.txt got.txt | head -20 >&2 || true
  fi
  [ "$(wc -l < new.cfg)" -eq 17 ] || fail "$v: $(wc -l < new.cfg) lines, not 14 + 3"
  [ "$(grep -c $'\r$' new.cfg)" -eq 17 ] || fail "$v: a line without CR LF"
  [ "$(tail -c 2 new.cfg | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$v: file does not end with CR LF"
  if LC_ALL=C grep -q $'\x1a' new.cfg; then fail "$v: end-of-file character in the output"; fi
  grep -q 'FINISHED\.' screen.txt || fail "$v: FINISHED. not shown"
done
finish
