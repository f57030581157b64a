# Replace mode over a folder of three files, then a second run in add mode
# (a lower-case "/writemode=add") over the same folder.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/listweft/helpers.bash"

mkdir -p bbs/files
echo one > bbs/files/game.zip
echo two > bbs/files/Tool.com
echo three > bbs/files/README.TXT
echo stale > FIDX.DEF
echo stale > LIDX.DEF
config '* index of the files area' '/FILESPEC=C:\BBS\FILES'

listweft /B > screen1.txt || fail "replace run exit status $?"
{ name_rec 'GAME.ZIP' 1; name_rec 'README.TXT' 1; name_rec 'TOOL.COM' 1; } > names1.txt
loc_rec 'C:\BBS\FILES\' > locations1.txt
expect_size FIDX.DEF 54
expect_size LIDX.DEF 66
expect_same names1.txt FIDX.DEF "FIDX.DEF after replace"
expect_same locations1.txt LIDX.DEF "LIDX.DEF after replace"
expect_text "LISTWEFT version 1.0  (c) VORL utilities, free for every VORLAND system
an VORL utility to make files for fast directory searches

On this run
Overwriting data files
Configuration file used ....... LISTWEFT.CFG
Name of list of files ......... FIDX.DEF
Name of list of locations ..... LIDX.DEF
# of DOS directories to process 1
# of file lists to process .... 0

Processing filespec C:\BBS\FILES
" screen1.txt "replace run screen"
grep -q ' Directory of C:\\BBS\\FILES' 'IDX.$$$' || fail "work file IDX.\$\$\$ not left in place"

config '/writemode=add' '/FILESPEC=C:\BBS\FILES'
echo | listweft > screen2.txt || fail "add run exit status $?"
cat names1.txt names1.txt > names2.txt
expect_size FIDX.DEF 108
expect_same names2.txt FIDX.DEF "FIDX.DEF after add"
expect_same locations1.txt LIDX.DEF "LIDX.DEF unchanged by add"
expect_text "LISTWEFT version 1.0  (c) VORL utilities, free for every VORLAND system
an VORL utility to make files for fast directory searches

On this run
Adding to data files
Configuration file used ....... LISTWEFT.CFG
Name of list of files ......... FIDX.DEF
Name of list of locations ..... LIDX.DEF
# of DOS directories to process 1
# of file lists to process .... 0

A to abort, anything else runs?
Loading existing locations...
 1 locations loaded
Processing filespec C:\BBS\FILES
" screen2.txt "add run screen"

# Add mode without a location file stops before touching the name file.
rm LIDX.DEF
cp FIDX.DEF names_before.txt
if listweft /B > screen3.txt; then fail "add run without LIDX.DEF succeeded"; fi
grep -q '^File not found' screen3.txt || fail "no File not found report"
expect_same names_before.txt FIDX.DEF "FIDX.DEF untouched when LIDX.DEF is missing"
[ ! -e LIDX.DEF ] || fail "LIDX.DEF created by a failed add run"

finish
