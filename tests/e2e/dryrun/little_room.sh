# Too little room beside the message file for a new copy, on a small file
# system of its own (a loop mount): the report-only run takes the real free
# space, so it falls back to packing in place (or gives up with NO) as the
# real run then does in the same folder, and leaves the folder as it was.
. "$SRC/tests/e2e/lib.sh"
small_disk
. "$SRC/tests/e2e/dryrun/helpers.bash"
DATA=$MNT

cd "$MNT"
"$BIN/make-messages" MSGS --total 32000 --max 2000 --random 600 > /dev/null
leave_little_room MSGS
cd "$WORK"

# dry_then_real LABEL TAIL: the report-only run, then the real run in the
# same folder; the same status, screen and log lines.
dry_then_real() {
  local label=$1 tail=$2 before screen
  before=$(listing "$MNT")
  OUT=dry in_drive "$MNT" -n "$tail"
  local dry_status=$ran
  [ "$(listing "$MNT")" = "$before" ] || fail "$label: the report-only run changed the folder"
  local log_start=0
  [ -f "$MNT/b-sweep.log" ] && log_start=$(stat -c %s "$MNT/b-sweep.log")
  OUT=real in_drive "$MNT" "$tail"
  [ "$dry_status" = "$ran" ] || fail "$label: status $dry_status, the real run's $ran"
  screen=$(stat -c %s real.out)
  head -c "$screen" dry.out > dry.screen
  expect_same real.out dry.screen "$label: the screen output is not the real run's"
  tail -c +$((log_start + 1)) "$MNT/b-sweep.log" > real.log
  tail -c +$((screen + 1)) dry.out > dry.after
  head -c "$(stat -c %s real.log)" dry.after > dry.log
  expect_same real.log dry.log "$label: the log lines are not the real run's"
}
dry_then_real "NO" 'MSGS /MSG:DELD200 NO LOG'
grep -q 'ABORTING PURGE ... ' dry.out || fail "NO: the report-only run did not give up"
dry_then_real "fallback" 'MSGS /MSG:DELD200 LOG'
grep -q 'Repacking  MSGS  with  PACK in PLACE  mode' dry.out || fail "fallback: the report-only run did not pack in place"
finish
