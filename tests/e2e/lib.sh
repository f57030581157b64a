# Shared helpers of the end-to-end tests. Source it: . "$SRC/tests/e2e/lib.sh"
# BIN is the folder of the built programs, SRC the source tree (set by ctest).
set -euo pipefail
: "${BIN:?BIN must name the folder of the built programs}"
: "${SRC:?SRC must name the source tree}"
# The tests' own wrappers (faketime) come first.
export PATH="$SRC/tests/e2e/bin:$PATH"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# expect_same EXPECTED_FILE ACTUAL_FILE LABEL: byte-for-byte, with a diff on failure.
expect_same() {
  if ! cmp -s "$1" "$2"; then
    fail "$3"
    diff <(od -c "$1") <(od -c "$2") | head -40 >&2 || true
  fi
}

# finish: ends the script, failing when any check failed.
finish() {
  if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed" >&2; exit 1; fi
  echo "all checks passed"
}

# traced ARGS...: strace ARGS... The leak checker of a sanitizer build cannot
# run in a traced program, so it is off for traced runs only.
traced() { ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace "$@"; }
