#!/usr/bin/env bash
# Report-only run benchmark: the peak memory of bx-sweep -n on a full message
# file of 32,767 records (4 MB), in copy mode, packed in place with the JSON
# report, and with a record expansion; the aim is under 16 MB.
# Usage: bench/dry_run.sh [build folder]   (default: build)
set -euo pipefail
. "$(dirname "$0")/lib.sh"

bench_build bx-sweep make-messages dry-run

bench_work
TODAY=$(date +%m-%d-%Y)
"$BUILD/bin/make-messages" FULL.DAT --fill --total 32767 --max 5000 --seed 1989 --today "$TODAY"
# The understood lines on stderr go to a file; shown when the benchmark fails.
"$BUILD/bench/dry-run" "$BUILD/bin/bx-sweep" FULL.DAT 2> dry.err || { cat dry.err >&2; exit 1; }
