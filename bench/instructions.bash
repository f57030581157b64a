# Sourced by the bench scripts: with INSTRUCTIONS=1 (and valgrind installed),
# counts the instructions of one run under callgrind. Unlike times on a
# shared machine, the count repeats from run to run, so it shows the effect
# of a change to the code exactly.
#   count_instructions LABEL SAMPLE WORKFILE ARGS...
# copies SAMPLE to WORKFILE, runs bx-sweep ARGS with output to a file and
# prints the count.
count_instructions() {
  local label=$1 sample=$2 workfile=$3
  shift 3
  [ "${INSTRUCTIONS:-0}" = 1 ] || return 0
  if ! command -v valgrind >/dev/null; then
    echo "instructions:       (valgrind not installed)"
    return 0
  fi
  rm -f "$workfile" "$workfile.old" "$workfile.new"
  cp "$sample" "$workfile"
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$BUILD/bin/bx-sweep" "$workfile" "$@" \
    >count.out 2>count.err
  printf '%-20s%10s\n' "instructions $label" "$(sed -n 's/.*Collected : *//p' count.err)"
}
