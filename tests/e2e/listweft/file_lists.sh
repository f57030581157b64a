# File lists: DIR listings pasted into a list, full file specifications, plain
# names, "." and ".." lines and noise; directories that alternate; names cut
# to 12 and locations to 63; directory specifications before file lists.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/listweft/helpers.bash"

mkdir -p up
echo x > up/new.arc
long='D:\ARCHIVE\THIS-IS-A-VERY-LONG-DIRECTORY-NAME\AND-ANOTHER-ONE-BELOW-IT\DEEPER'

crlf_lines mixed.lst \
  '' \
  ' Volume in drive D is FILES' \
  ' Directory of  D:\GAMES' \
  '' \
  '.            <DIR>      3-04-89   2:05p' \
  '..           <DIR>      3-04-89   2:05p' \
  'CHESS    ZIP     12345   3-04-89   2:05p' \
  'AUTOEXEC BAT       512   3-04-89   2:05p' \
  'README             100   3-04-89   2:05p' \
  '        3 File(s)     1234 bytes free' \
  'd:\utils\pkzip.exe  The archiver' \
  'lower.txt' \
  'C:\DOCS\MANUAL.DOC 34000 How to' \
  'D:\GAMES\GO.ZIP' \
  'C:\DOCS\INDEX.TXT' \
  'D:\GAMES\HACK.ZIP' \
  'ABCDEFGHIJKLMNOPQRST.TXT  a name past twelve' \
  "$long\\LONG.TXT" \
  'directory of c:\nothing' \
  '\ROOT.TXT'
crlf_lines second.lst 'CARRIED.TXT   still in the last location'
config '/FILEDIR=mixed.lst' '/FILESPEC=C:\UP' '/FILEDIR=second.lst'

listweft /B > screen.txt || fail "exit status $?"
{
  name_rec NEW.ARC 1
  name_rec CHESS.ZIP 2
  name_rec AUTOEXEC.BAT 2
  name_rec README 2
  name_rec PKZIP.EXE 3
  name_rec LOWER.TXT 3
  name_rec MANUAL.DOC 4
  name_rec GO.ZIP 2
  name_rec INDEX.TXT 4
  name_rec HACK.ZIP 2
  name_rec ABCDEFGHIJKL 2
  name_rec LONG.TXT 5
  name_rec DIRECTORY 5
  name_rec ROOT.TXT 6
  name_rec CARRIED.TXT 6
} > names.txt
{
  loc_rec 'C:\UP\'
  loc_rec 'D:\GAMES\'
  loc_rec 'D:\UTILS\'
  loc_rec 'C:\DOCS\'
  loc_rec "${long:0:63}"
  loc_rec '\'
} > locations.txt
expect_same names.txt FIDX.DEF "FIDX.DEF"
expect_same locations.txt LIDX.DEF "LIDX.DEF"
grep -q '^Processing filespec C:\\UP$' screen.txt || fail "filespec not shown"
[ "$(grep -n '^Processing' screen.txt | cut -d: -f2-)" = "Processing filespec C:\UP
Processing file list MIXED.LST
Processing file list SECOND.LST" ] || fail "listings not in the order: file specifications, then lists"

# A file list that does not exist stops the run; what was written stays.
config '/FILEDIR=second.lst' '/FILEDIR=gone.lst' '/FILEDIR=mixed.lst'
if listweft /B > screen2.txt; then fail "missing file list did not fail"; fi
name_rec CARRIED.TXT 0 > names2.txt
expect_same names2.txt FIDX.DEF "FIDX.DEF after a missing list"
tail -2 screen2.txt > tail2.txt
expect_text "File not found (error 53)
LISTWEFT stopped while processing file list GONE.LST
" tail2.txt "missing list report"

finish
