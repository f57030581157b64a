#!/usr/bin/env bash
# Index benchmark: listweft indexing a file list of 30,000 entries over 500
# directories, against cp of the same list in the same run, plus lists ten
# times smaller and larger to show that memory stays flat.
# Usage: bench/listweft.sh [build folder]   (default: build)
set -euo pipefail
. "$(dirname "$0")/lib.sh"

bench_build listweft listweft-index
"$BUILD/bench/listweft-index" "$BUILD/bin/listweft" 5
