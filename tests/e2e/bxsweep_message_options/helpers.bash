# Verbs of the tests of exclusions, scan, expansion, recovery and node
# records; source after lib.sh and the bx-sweep helpers.

# The buffer's progress text, wiped, as a line of its own.
WIPE=$(printf '    Writing Buffer to disk...\r%29s\r' '')
# The last line of an exclusion listing: names, numbers.
NAMES_EXCLUDED="$(printf '%13s' '') will be excluded from purging"
NUMBERS_EXCLUDED="$(printf '%13s' '')will be excluded from purging"

# listed_name NAME: a name as the listings show it, after 9 blanks, 31 wide.
listed_name() { printf '%9s%-31s' '' "$1"; }
# listed_number TEXT: a number as the listings show it, after 13 blanks.
listed_number() { printf '%13s%s' '' "$1"; }

# text_file NAME LINE...: a text file of lines ended by CR LF.
text_file() { local name=$1; shift; printf '%s\r\n' "$@" > "$name"; }

# set_bytes FILE RECORD POSITION TEXT: TEXT over the record's bytes from
# POSITION (from 1) on.
set_bytes() {
  printf '%s' "$4" | dd of="$1" bs=1 seek=$((($2 - 1) * 128 + $3 - 1)) conv=notrunc status=none
}
# Header fields of the message whose header is record RECORD of FILE.
set_sender() { set_bytes "$1" "$2" 6 "$(printf '%-31.31s' "$3")"; }
set_addressee() { set_bytes "$1" "$2" 37 "$(printf '%-21.21s' "$3")"; }
set_subject() { set_bytes "$1" "$2" 76 "$3"; }

# count_at FILE POSITION: a count of the control record, blanks removed.
count_at() { record "$1" 1 | cut -c"$2"-$(($2 + 6)) | tr -d ' '; }
# control_with FILE POSITION VALUE...: record 1 of FILE with counts written
# over it (a blank, the number, blanks to 7 characters).
control_with() {
  local file=$1
  shift
  record "$file" 1 > control.tmp
  while [ $# -gt 0 ]; do
    set_bytes control.tmp 1 "$1" "$(printf ' %-6s' "$2")"
    shift 2
  done
  cat control.tmp
}

# node_image: the record every node gets from "IN".
node_image() { printf '%31s%s%69s' '' ' 0 0 0 0 0 0 0 0    0 0 0I-1' ''; }
