# Failures through the real program: a missing input file, a file that ends
# too early, and a write that fails on a full disk. Each ends with its message
# on the status line, exit status 1, and the output name as it was before.
. "$SRC/tests/e2e/lib.sh"

status_line() { awk 'NR % 26 == 17' "$1" | tail -1; }
no_temporaries() { if ls ./*'.$$$' > /dev/null 2>&1; then fail "$1: a temporary file stayed: $(ls ./*'.$$$')"; fi; }

# A missing input file.
printf '\nnone.cfg\n17.2B\nnew.cfg\ny\n' | "$BIN/defmorph" > screen.txt || [ $? -eq 1 ] || fail "missing input: exit status is not 1"
status_line screen.txt | grep -q 'ERROR: COULD NOT OPEN INPUT FILE - EXECUTION CANCELLED' ||
  fail "missing input: message not on row 17"
if grep -q 'READING DATA' screen.txt; then fail "missing input: READING DATA shown"; fi
[ ! -e new.cfg ] || fail "missing input: output written"

# A 16.1A file that ends after 200 of its 294 items.
"$BIN/make-config" 16.1A --cut 200 > short.cfg
printf '\nshort.cfg\n16.1A\nnew.cfg\ny\n' | "$BIN/defmorph" > screen.txt || [ $? -eq 1 ] || fail "short file: exit status is not 1"
status_line screen.txt | grep -qF 'ERROR READING FILE (Probably not version 16.1A)' ||
  fail "short file: message not on row 17"
[ ! -e new.cfg ] || fail "short file: output written"
no_temporaries "short file"

# A write that fails: the file-size limit stops the new file at 1 KB.
"$BIN/make-config" 17.2B > old.cfg
printf 'THE OLD CONVERTED FILE\r\n' > new.cfg
cp new.cfg before.cfg
( ulimit -f 1; printf '\nold.cfg\n17.2B\nnew.cfg\ny\n' | "$BIN/defmorph" ) | cat > screen.txt || [ $? -eq 1 ] || fail "full disk: exit status is not 1"
status_line screen.txt | grep -q 'ERROR: COULD NOT WRITE OUTPUT FILE - EXECUTION CANCELLED' ||
  fail "full disk: message not on row 17"
expect_same before.cfg new.cfg "full disk: the old output changed"
no_temporaries "full disk"

# The same, converting a file onto itself: the old file stays whole.
cp old.cfg whole.cfg
( ulimit -f 1; printf '\nold.cfg\n17.2B\nold.cfg\ny\n' | "$BIN/defmorph" ) | cat > screen.txt || [ $? -eq 1 ] || fail "onto itself: exit status is not 1"
expect_same whole.cfg old.cfg "full disk onto itself: the input changed"
no_temporaries "onto itself"

# An output name that is a folder, or lies in a folder that does not exist.
mkdir -p folder.cfg/inside
for name in folder.cfg nowhere/new.cfg; do
  printf '\nold.cfg\n17.2B\n%s\ny\n' "$name" | "$BIN/defmorph" > screen.txt || [ $? -eq 1 ] || fail "$name: exit status is not 1"
  status_line screen.txt | grep -q 'ERROR: COULD NOT OPEN OUTPUT FILE - EXECUTION CANCELLED' ||
    fail "$name: message not on row 17"
done
[ -d folder.cfg/inside ] || fail "the folder named as output was touched"
[ ! -e nowhere ] || fail "a folder was made for the output"
no_temporaries "output folder"

# With room, converting onto itself replaces the old file.
printf '\nold.cfg\n17.2B\nold.cfg\ny\n' | "$BIN/defmorph" > screen.txt
head -c 7 old.cfg | grep -qF '"17.3",' || fail "onto itself: not converted"
grep -q 'FINISHED\.' screen.txt || fail "onto itself: FINISHED. not shown"
no_temporaries "replaced"
finish
