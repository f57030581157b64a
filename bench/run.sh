#!/usr/bin/env bash
# Record-file benchmark: a file of 32,767 records of 128 bytes copied record by
# record through the record layer, against cp of the same file in the same
# run. Prints its "verdict:" line.
# Usage: bench/run.sh [build folder]   (default: build)
set -euo pipefail
. "$(dirname "$0")/lib.sh"

bench_build record-copy

bench_work
RECORDS=32767
head -c $((RECORDS * 128)) /dev/urandom >"$WORK/msgs.dat"

now() { date +%s%N; }
best_cp=""
best_copy=""
for round in 1 2 3 4 5; do
  rm -f "$WORK/cp.dat" "$WORK/copy.dat"
  start=$(now)
  cp "$WORK/msgs.dat" "$WORK/cp.dat"
  took=$(($(now) - start))
  if [ -z "$best_cp" ] || [ "$took" -lt "$best_cp" ]; then best_cp=$took; fi

  # The program times its own work, so process start-up is left out of it
  # but kept in cp's time; the start-up of the record copy is timed as well.
  start=$(now)
  (cd "$WORK" && DOSDRIVES= "$BUILD/bench/record-copy" MSGS.DAT COPY.DAT >/dev/null)
  took=$(($(now) - start))
  if [ -z "$best_copy" ] || [ "$took" -lt "$best_copy" ]; then best_copy=$took; fi
  cmp -s "$WORK/msgs.dat" "$WORK/COPY.DAT" || { echo "record copy differs from its source" >&2; exit 1; }
  rm -f "$WORK/COPY.DAT"
done

awk -v cp="$best_cp" -v rec="$best_copy" -v n="$RECORDS" 'BEGIN {
  printf "records:            %d of 128 bytes (%.1f MB)\n", n, n * 128 / 1e6
  printf "cp:                 %8.2f ms\n", cp / 1e6
  printf "record by record:   %8.2f ms\n", rec / 1e6
  printf "ratio to cp:        %8.2f (must stay within 3)\n", rec / cp
  printf "record copy: %.2fx cp (aim: at most 3.00x)\n", rec / cp
  if (rec / cp <= 3) print "verdict: record copy: met"
  else printf "verdict: record copy: NOT met (%.2fx, aim 3.00x)\n", rec / cp
  exit (rec / cp > 3) ? 1 : 0
}'
