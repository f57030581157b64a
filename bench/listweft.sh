#!/usr/bin/env bash
# Index benchmark: listweft indexing a file list of 30,000 entries over 500
# directories, against cp of the same list in the same run, plus lists ten
# times smaller and larger to show that memory stays flat.
# Usage: bench/listweft.sh [build folder]   (default: build)
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build}
case "$BUILD" in /*) ;; *) BUILD="$SRC/$BUILD" ;; esac

cmake -S "$SRC" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 --target listweft listweft-index >/dev/null
"$BUILD/bench/listweft-index" "$BUILD/bin/listweft" 5
