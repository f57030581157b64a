#!/usr/bin/env bash
# User purge benchmark: a rebuild of a users file of 32,767 slots, 29,000 of
# them users (bx-sweep USERS /USR:DELD365/10/100, console output to a file),
# with screen output against cp of the same file, and with remote output
# against its floor (256 KB reads and writes of the file and as many output
# bytes as the purge writes), all in the same run; then the purge's peak
# memory on files of 2,000, 12,000 and 32,767 slots, to show that it stays
# under 8 MB and does not grow with the file. Each line says its ratio and
# aim; the "verdict:" lines are what `make bench` gathers.
# INSTRUCTIONS=1 also counts the instructions of one purge (valgrind).
# Usage: bench/users_rebuild.sh [build folder]   (default: build)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$SRC/bench/instructions.bash"

bench_build bx-sweep make-users users-rebuild

bench_work
TODAY=$(date +%m-%d-%Y)
"$BUILD/bin/make-users" FULL.DAT --slots 32767 --random 29000 --seed 1989 --today "$TODAY"
"$BUILD/bin/make-users" MID.DAT --slots 12000 --random 10600 --seed 1989 --today "$TODAY"
"$BUILD/bin/make-users" SMALL.DAT --slots 2000 --random 1800 --seed 1989 --today "$TODAY"

# A purge that fails says why in purge.err.
failed() {
  cat purge.err >&2 2>/dev/null
  exit 1
}

echo "== full file"
"$BUILD/bench/users-rebuild" "$BUILD/bin/bx-sweep" FULL.DAT 9 || failed
tail -n 2 purge.out | sed 's/^/   /'
count_instructions "screen:" FULL.DAT USERS /USR:DELD365/10/100
count_instructions "remote:" FULL.DAT USERS "/USR:DELD365 REMOTE/10/100"
echo "== peak memory by size"
"$BUILD/bench/users-rebuild" --memory "$BUILD/bin/bx-sweep" SMALL.DAT MID.DAT FULL.DAT || failed
