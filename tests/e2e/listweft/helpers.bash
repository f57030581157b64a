# Shared verbs of the listweft end-to-end tests; source after lib.sh.
# The work folder is drive C:, and the current directory is its root.
export DOSDRIVES="C=$WORK"

# listweft ARGS...: the real program at a fixed date, its screen piped.
listweft() { faketime '2026-12-12 10:00:00' "$BIN/listweft" "$@"; }

# crlf_lines FILE LINE...: a text file of CR LF lines.
crlf_lines() {
  local file=$1
  shift
  printf '%s\r\n' "$@" > "$file"
}

# config LINE...: LISTWEFT.CFG.
config() { crlf_lines LISTWEFT.CFG "$@"; }

# name_rec NAME NUMBER / loc_rec TEXT: the bytes of one index record.
name_rec() { printf '%-12.12s%4s\r\n' "$1" "$2"; }
loc_rec() { printf '%-63.63s.\r\n' "$1"; }

# expect_text EXPECTED ACTUAL_FILE LABEL
expect_text() {
  printf '%s' "$1" > expected.txt
  expect_same expected.txt "$2" "$3"
}

# expect_size FILE BYTES
expect_size() {
  local size
  size=$(stat -c %s "$1")
  [ "$size" -eq "$2" ] || fail "$1 is $size bytes, not $2"
}

# slice FILE OFFSET LENGTH: bytes of a file.
slice() { dd if="$1" iflag=skip_bytes,count_bytes skip="$2" count="$3" status=none; }
