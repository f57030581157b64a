# Directory specifications are paths, never commands: values holding shell
# syntax (; | $( ) ` > &) list nothing and run nothing. A command PWN that
# would leave a mark is on the PATH, named in capitals as the values are.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/listweft/helpers.bash"

mkdir bin files
printf '#!/bin/sh\necho ran >> "%s/PWNED"\n' "$WORK" > bin/PWN
chmod +x bin/PWN
export PATH="$WORK/bin:$PATH"
echo x > files/game.zip

config \
  '/FILESPEC=C:\FILES; PWN' \
  '/FILESPEC=C:\FILES | PWN' \
  '/FILESPEC=$(PWN)' \
  '/FILESPEC=`PWN`' \
  '/FILESPEC=C:\FILES > OUT.LST' \
  '/FILESPEC=C:\FILES & PWN' \
  '/FILESPEC=C:\FILES\*.* && PWN' \
  '/FILESPEC=C:\FILES\NONE.* ; PWN'
listweft /B > screen.txt || fail "exit status $?"
[ ! -e PWNED ] || fail "a command ran"
[ ! -e OUT.LST ] && [ ! -e out.lst ] || fail "output was redirected"
expect_size FIDX.DEF 0
# The two patterns in the existing folder C:\FILES match no name there: its
# header alone gives the location.
loc_rec 'C:\FILES\' > want.txt
expect_same want.txt LIDX.DEF "LIDX.DEF"
[ "$(grep -c '^Processing filespec ' screen.txt)" = 8 ] || fail "not every file specification was processed"
grep -q 'File not found' 'IDX.$$$' && fail "work file holds a File not found line"
[ -f files/game.zip ] || fail "the listed folder changed"

finish
