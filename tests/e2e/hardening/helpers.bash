# Shared verbs of the hardening tests; source after lib.sh.
#
# Drive C: is the folder c/ of the work folder, and the programs start in
# c/work. Files placed beside c/ (outside every drive) must never be read or
# written: `outside_untouched` checks them at the end.
mkdir -p c/work
export DOSDRIVES="C=$WORK/c"
printf 'A FILE OUTSIDE THE DRIVES\r\n' > OUTSIDE.TXT
cp OUTSIDE.TXT MSGS
cp OUTSIDE.TXT NAMES
cd c/work

# bounded LABEL EXPECTED_STATUS COMMAND...: runs COMMAND with standard output
# in `out`, under a time limit; a hang, a crash or another exit status fails.
bounded() {
  local label=$1 expected=$2 status=0
  shift 2
  timeout 60 "$@" > out 2> err < /dev/null || status=$?
  if [ "$status" -eq 124 ]; then
    fail "$label: still running after 60 s"
  elif [ "$status" -ne "$expected" ]; then
    fail "$label: exit status $status"
    head -c 2000 err >&2
  fi
}

# shows LABEL TEXT: the last run's output holds TEXT.
shows() { grep -aqF -- "$2" out || fail "$1: \"$2\" not shown"; }
shows_not() { if grep -aqF -- "$2" out; then fail "$1: \"$2\" shown"; fi; }

# only_files LABEL NAME...: the drive holds exactly these files besides the
# test's own (names relative to c/work, or ../NAME for the drive's root).
only_files() {
  local label=$1 found expected
  shift
  found=$(cd "$WORK/c" && find . -type f | sed 's|^\./||' | sort)
  expected=$(for name in "$@" $FIXTURES out err; do
    case "$name" in ../*) echo "${name#../}" ;; *) echo "work/$name" ;; esac
  done | sort -u)
  [ "$found" = "$expected" ] || fail "$label: files are
$found
instead of
$expected"
}

outside_untouched() {
  local name
  for name in MSGS NAMES OUTSIDE.TXT; do
    cmp -s "$WORK/$name" "$WORK/OUTSIDE.TXT" || fail "$name outside the drives was changed"
  done
  [ "$(cd "$WORK" && ls | sort | tr '\n' ' ')" = "MSGS NAMES OUTSIDE.TXT c " ] ||
    fail "files appeared outside the drives: $(cd "$WORK" && ls | tr '\n' ' ')"
}
