# Sourced first by every benchmark script:  . "$(dirname "$0")/lib.sh"
# Sets SRC, the source tree, and BUILD, the build folder: the script's first
# argument (default build), taken from SRC when relative. Gives:
#   bench_build TARGET...   configures BUILD (RelWithDebInfo) and builds the
#                           targets, quietly
#   bench_work              makes a scratch folder WORK, current and mounted
#                           as drive C: (DOSDRIVES), removed when the script ends
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${1:-build}
case "$BUILD" in /*) ;; *) BUILD="$SRC/$BUILD" ;; esac

bench_build() {
  cmake -S "$SRC" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j2 --target "$@" >/dev/null
}

bench_work() {
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
  cd "$WORK"
  export DOSDRIVES="C=$WORK"
}
