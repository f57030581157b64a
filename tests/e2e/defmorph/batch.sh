# A start with three words: upper-cased names shown at once, a pause of about
# four seconds, then the confirmation; a start with a bad version word asks
# for everything after its error line.
. "$SRC/tests/e2e/lib.sh"

"$BIN/make-config" 17.1C '33=E:\BBS' > old.cfg
start=$SECONDS
printf 'y\n' | "$BIN/defmorph" old.cfg 17.1c new.cfg > screen.txt || fail "batch: exit status $?"
# A lower bound only: the pause must be there, however slow the machine.
[ $((SECONDS - start)) -ge 3 ] || fail "batch: no pause of about four seconds"
if grep -q 'Press any key' screen.txt; then fail "batch: waited for a key"; fi
sed -n 4,6p screen.txt > rows.txt
printf '%s\n' \
  '    ║      Name of INPUT FILE: OLD.CFG                                  ║' \
  '    ║   Version of INPUT FILE: 17.1C                                    ║' \
  '    ║     Name of OUTPUT file: NEW.CFG                                  ║' > want.txt
expect_same want.txt rows.txt "batch: the three facts from the command line"
[ -f NEW.CFG ] || fail "batch: NEW.CFG not written under its upper-case name"
grep -q 'FINISHED\.' screen.txt || fail "batch: FINISHED. not shown"
sed -n 10p NEW.CFG | grep -q ',"ZIP",' || fail "batch: 17.1C stage values missing"
grep -q '"E:FIDX.DEF","E:LIDX.DEF"' NEW.CFG || fail "batch: index names without the drive of item 33"

# Two words, a version too short, a version not known: the error line, a key, the fields.
for words in "old.cfg 17.1C" "old.cfg 17.1 x.cfg" "old.cfg 17.1X x.cfg"; do
  rm -f new.cfg NEW.CFG X.CFG  # an output already there keeps the name it has
  # shellcheck disable=SC2086
  printf '\nold.cfg\n17.1C\nnew.cfg\ny\n' | "$BIN/defmorph" $words > screen.txt || fail "$words: exit status $?"
  head -26 screen.txt | sed -n 17p | grep -qF 'ERROR IN INPUT PARAMETERS -  Press any key to continue' ||
    fail "$words: no error line on row 17"
  [ -f new.cfg ] || fail "$words: the fields were not asked"
  [ ! -e X.CFG ] || fail "$words: the command line's output was used"
done
finish
