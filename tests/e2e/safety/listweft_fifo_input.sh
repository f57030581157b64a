# listweft refuses at once a FIFO where it reads or writes a file: as its
# configuration file, as a file list, as an index file and as the work
# file. Each run ends with its report instead of waiting for the other end,
# and the FIFO stays.
. "$SRC/tests/e2e/lib.sh"

export DOSDRIVES="C=$WORK"
mkdir FILES && printf 'x' > FILES/GAME.ZIP

# refused LABEL REPORT CONFIG-LINE...: a run that must end with REPORT.
refused() {
  local label=$1 report=$2 status=0
  shift 2
  [ -p LISTWEFT.CFG ] || printf '%s\r\n' "$@" > LISTWEFT.CFG
  timeout 2 "$BIN/listweft" /B > screen.txt < /dev/null || status=$?
  [ "$status" -ne 124 ] || fail "$label: still waiting after 2 s"
  grep -qF "$report" screen.txt || { fail "$label: no \"$report\""; cat screen.txt >&2; }
  [ -p "$FIFO" ] || fail "$label: the FIFO $FIFO was replaced"
  rm -f "$FIFO"
}

FIFO=LISTWEFT.CFG; mkfifo "$FIFO"
refused "configuration file" "Missing configuration file LISTWEFT.CFG"
FIFO=LIST.TXT; mkfifo "$FIFO"
refused "file list" "Path/File access error (error 75)" "/FILEDIR=LIST.TXT"
FIFO=FIDX.DEF; rm -f FIDX.DEF; mkfifo "$FIFO"
refused "name file" "Path/File access error (error 75)" "/FILEDIR=NONE.TXT"
FIFO='IDX.$$$'; mkfifo "$FIFO"
refused "work file" "Path/File access error (error 75)" '/FILESPEC=C:\FILES'
finish
