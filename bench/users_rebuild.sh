#!/usr/bin/env bash
# User purge benchmark: a rebuild of a users file of 32,767 slots, 29,000 of
# them users (bx-sweep USERS /USR:DELD365/10/100, console output to a file),
# against cp of the same file in the same run; then a file of 2,000 slots,
# to show that the purge's peak memory does not grow with the file.
# Every kept user is one console line, so the console's cost per line sets
# most of the time.
# INSTRUCTIONS=1 also counts the instructions of one purge (valgrind).
# Usage: bench/users_rebuild.sh [build folder]   (default: build)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$SRC/bench/instructions.bash"

bench_build bx-sweep make-users users-rebuild

bench_work
TODAY=$(date +%m-%d-%Y)
"$BUILD/bin/make-users" FULL.DAT --slots 32767 --random 29000 --seed 1989 --today "$TODAY"
"$BUILD/bin/make-users" SMALL.DAT --slots 2000 --random 1800 --seed 1989 --today "$TODAY"

echo "== full file"
"$BUILD/bench/users-rebuild" "$BUILD/bin/bx-sweep" FULL.DAT 7
tail -n 2 purge.out | sed 's/^/   /'
count_instructions "screen:" FULL.DAT USERS /USR:DELD365/10/100
count_instructions "remote:" FULL.DAT USERS "/USR:DELD365 REMOTE/10/100"
echo "== small file"
"$BUILD/bench/users-rebuild" "$BUILD/bin/bx-sweep" SMALL.DAT 7 | grep -E 'file|peak'
