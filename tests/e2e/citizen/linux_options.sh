# The Linux options before the DOS command tail: --help and --version on
# standard output with status 0, no screen drawing, a help that fits one
# 80x25 screen; "--" ends them and any other tail is read as before. The
# generator tools refuse an unknown option with status 2 and create nothing.
. "$SRC/tests/e2e/lib.sh"
export DOSDRIVES="C=$WORK"

for program in bx-sweep defmorph listweft; do
  for option in -h --help -V --version; do
    status=0
    "$BIN/$program" "$option" > out.txt 2> err.txt < /dev/null || status=$?
    [ "$status" = 0 ] || fail "$program $option: status $status"
    [ -s err.txt ] && fail "$program $option: wrote to stderr"
    grep -q $'\e' out.txt && fail "$program $option: escape sequences"
    case $option in
      -V | --version)
        [ "$(wc -l < out.txt)" = 1 ] && grep -qx "$program [0-9.]*" out.txt ||
          fail "$program $option: not one line of name and version: $(cat out.txt)" ;;
      *)
        [ "$(wc -l < out.txt)" -le 24 ] || fail "$program $option: over 24 lines"
        awk 'length > 79 { exit 1 }' out.txt || fail "$program $option: a line over 79 columns"
        grep -q "^Usage: $program " out.txt || fail "$program $option: no synopsis"
        grep -q "man $program" out.txt || fail "$program $option: does not name the man page" ;;
    esac
  done
done
[ -z "$(ls -A | grep -v -e out.txt -e err.txt)" ] || fail "the options created files: $(ls)"

# "--" ends the options; a tail that starts with "-" is still a command tail.
"$BIN/make-messages" MSGS --total 40 a3 k2 a4~40 a2
"$BIN/bx-sweep" 'MSGS /MSG:SCAN PIP ABORT' > plain.txt || true
"$BIN/bx-sweep" -- 'MSGS /MSG:SCAN PIP ABORT' > dashes.txt || true
expect_same plain.txt dashes.txt "bx-sweep -- TAIL differs from TAIL"
grep -q "MAX  MSGS: 500" plain.txt || fail "the scan did not run"
"$BIN/bx-sweep" -X /MSG: > dash_tail.txt || true
grep -q '^Usage:    BX-SWEEP filespec' dash_tail.txt || fail "a tail starting with - is not read as a tail"
"$BIN/bx-sweep" -- -X /MSG: > dash_tail2.txt || true
expect_same dash_tail.txt dash_tail2.txt "-X differs from -- -X"

# The tools: --help on stdout with 0, an unknown option refused with 2.
mkdir tools && cd tools
for tool in make-messages make-users make-config dosfs-probe; do
  status=0
  "$BIN/$tool" --help > out.txt 2> err.txt || status=$?
  [ "$status" = 0 ] && grep -q "^usage: $tool" out.txt || fail "$tool --help: status $status, $(head -1 out.txt)"
  rm -f out.txt err.txt
  for option in --bogus -x; do
    status=0
    "$BIN/$tool" "$option" OUT > out.txt 2> err.txt || status=$?
    [ "$status" = 2 ] || fail "$tool $option: status $status"
    grep -q "unknown option $option" err.txt && grep -q "^usage: $tool" err.txt ||
      fail "$tool $option: no usage on stderr"
    rm -f out.txt err.txt
    [ -z "$(ls -A)" ] || { fail "$tool $option created: $(ls -A)"; rm -rf -- ./* ./-*; }
  done
done
"$BIN/make-messages" -- M2 --total 10 a2 && [ -s M2 ] || fail "make-messages -- OUT wrote nothing"
cd ..

finish
