#!/usr/bin/env bash
# Message purge benchmark: a copy-mode purge (bx-sweep MSGS /MSG:DELD365,
# screen output to a file) of a full message file of 32,767 records, against
# cp of the same file in the same run, and against cp followed by the syncs
# that the purge makes to keep its file through a power cut; then files of
# 12,000 and 2,000 records, to show that the purge's peak memory does not
# grow with the file. Prints one "verdict:" line per aim.
# INSTRUCTIONS=1 also counts the instructions of one purge (valgrind).
# Usage: bench/bxsweep.sh [build folder]   (default: build)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
. "$SRC/bench/instructions.bash"

bench_build bx-sweep make-messages message-purge

bench_work
TODAY=$(date +%m-%d-%Y)
"$BUILD/bin/make-messages" FULL.DAT --fill --total 32767 --max 5000 --seed 1989 --today "$TODAY"
"$BUILD/bin/make-messages" MID.DAT --fill --total 12000 --max 2000 --seed 1989 --today "$TODAY"
"$BUILD/bin/make-messages" SMALL.DAT --fill --total 2000 --max 500 --seed 1989 --today "$TODAY"

# The purges' lines on stderr go to a file, shown when the benchmark fails.
"$BUILD/bench/message-purge" "$BUILD/bin/bx-sweep" 9 FULL.DAT MID.DAT SMALL.DAT 2> purge.err || { cat purge.err >&2; exit 1; }
tail -n 3 FULL.DAT.out | sed "s/^/   /"
count_instructions "purge:" FULL.DAT MSGS /MSG:DELD365
