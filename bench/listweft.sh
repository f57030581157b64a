#!/usr/bin/env bash
# Index benchmark: listweft indexing file lists of 30,000 and 300,000
# entries, against cp of the same list in the same run and against cp
# followed by the syncs that listweft makes to keep its index; a list of
# 3,000 entries besides shows that memory stays flat. Prints one "verdict:"
# line per aim.
# Usage: bench/listweft.sh [build folder]   (default: build)
set -euo pipefail
. "$(dirname "$0")/lib.sh"

bench_build listweft listweft-index
"$BUILD/bench/listweft-index" "$BUILD/bin/listweft" 7
