# Verbs of the report-only run tests; source after lib.sh.
#
# data/ is drive C: of the report-only runs and must stay as it was; each
# comparison copies it (times kept) to real/, drive C: of a real run of the
# same tail. Outputs are left in the work folder, outside both drives.
TODAY='2026-12-12 10:00:00'
DATA=$WORK/data
REAL=$WORK/real
mkdir -p "$DATA"

# listing DIR: every entry with its size, time and mode, then every file's sum.
listing() {
  (cd "$1" && find . -printf '%p %s %T@ %m\n' | sort && find . -type f -print0 | sort -z | xargs -0 -r md5sum)
}

# in_drive DIR ARGS...: bx-sweep ARGS with DIR as drive C: and current folder,
# on the frozen clock; stdout and stderr to the work folder's OUT.out and
# OUT.err (OUT: $OUT). The status is left in ran.
in_drive() {
  local dir=$1
  shift
  ran=0
  (cd "$dir" && DOSDRIVES="C=$dir" exec faketime -f "$TODAY" "$BIN/bx-sweep" "$@") \
    > "$WORK/$OUT.out" 2> "$WORK/$OUT.err" < /dev/null || ran=$?
}

# same_as_real LABEL [OPTION...] -- TAIL...: the real run on a copy of data/,
# then the report-only run (-n OPTION...) on data/. The status must be the
# real run's, its stdout the real run's screen output followed by the lines
# the real run appended to b-sweep.log, and data/ unchanged (listing, times,
# bytes). What follows on stdout is left in report.out, the real log lines in
# real.log, stderr in dry.err.
same_as_real() {
  local label=$1 options=() before real_status log_start screen logged
  shift
  while [ "$1" != "--" ]; do
    options+=("$1")
    shift
  done
  shift
  rm -rf "$REAL"
  cp -a "$DATA" "$REAL"
  log_start=0
  [ -f "$REAL/b-sweep.log" ] && log_start=$(stat -c %s "$REAL/b-sweep.log")
  OUT=real in_drive "$REAL" "$@"
  real_status=$ran
  before=$(listing "$DATA")
  OUT=dry in_drive "$DATA" -n "${options[@]}" "$@"
  [ "$ran" = "$real_status" ] || fail "$label: status $ran, the real run's $real_status"
  [ "$(listing "$DATA")" = "$before" ] || {
    fail "$label: the folder changed"
    diff <(echo "$before") <(listing "$DATA") >&2 || true
  }
  screen=$(stat -c %s real.out)
  head -c "$screen" dry.out > dry.screen
  expect_same real.out dry.screen "$label: the screen output is not the real run's"
  if [ -f "$REAL/b-sweep.log" ]; then tail -c +$((log_start + 1)) "$REAL/b-sweep.log" > real.log; else : > real.log; fi
  logged=$(stat -c %s real.log)
  case " ${options[*]} " in
    *" --log-to "*) logged=0 ;;  # the log lines went to the file named
    *)
      tail -c +$((screen + 1)) dry.out > dry.after
      head -c "$logged" dry.after > dry.log
      expect_same real.log dry.log "$label: the log lines are not those of the real b-sweep.log"
      ;;
  esac
  tail -c +$((screen + logged + 1)) dry.out > report.out
}

# removals_match LABEL: the report names as many removals as the real log has
# "Purged..." lines (the real run had LOG).
removals_match() {
  local reported logged
  reported=$(grep -c ' would go: ' report.out || true)
  logged=$(grep -ac 'Purged\.\.\.' real.log || true)
  [ "$reported" = "$logged" ] || fail "$1: the report names $reported removals, the real log $logged"
}
