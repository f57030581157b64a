# Verbs of the user purge's end-to-end tests; source after lib.sh and
# tests/e2e/bxsweep/helpers.bash.

# users FILE ARGS...: a generated users file (see tools/make_users.cc).
users() { "$BIN/make-users" "$@"; }

# user_banner NAME: the user purge's first two lines.
user_banner() { lines "Purging  $1  with  X-SWEEP V1.1  compiled  03-04-1989" ""; }

# slot_line SLOT NAME: the start of a slot's line, the name over 31 characters.
slot_line() { printf '%s: %-31s' "$1" "$2"; }

# refusal: the three lines of a refused run.
refusal() {
  lines "" "NO ACT.DAYS.B4.DELETING SPECIFIED or" \
    "MINIMUM.LOGON.SECURITY not less then SECURITY LEVEL EXEMPT FROM PURGING"
}

# marker LEVEL TIME: a deleted-user marker (level below 256).
marker() {
  printf '\0deleted user%33s' ''
  printf "\\x$(printf %02x "$1")\\0"
  printf '%57s01/01/80 %s%9s' '' "$2" ''
}

# set_names FILE RECORD SENDER ADDRESSEE: the names of a message header.
set_names() {
  printf '%-31s%-21s' "$3" "$4" |
    dd of="$1" bs=1 seek=$((($2 - 1) * 128 + 5)) conv=notrunc status=none
}

# names FILE: the names of a users file's users, one per line, sorted.
names() {
  local n slot
  n=$(($(stat -c %s "$1") / 128))
  for ((slot = 1; slot <= n; slot++)); do
    record "$1" "$slot" | head -c 31 | tr -d '\0'
    echo
  done | sed 's/ *$//' | grep -v -e '^$' -e '^deleted user' -e '^NEWUSER' | sort
}
