# Free bytes of a drive are those df shows for the drive's folder.
. "$SRC/tests/e2e/lib.sh"
probe() { "$TOOLS/dosfs-probe" "$@" || true; }

export DOSDRIVES="D=$WORK"
close_to_df() {  # close_to_df BYTES FOLDER LABEL: equal up to what others write meanwhile
  local df_bytes
  df_bytes=$(df -B1 --output=avail "$2" | tail -1 | tr -d ' ')
  local diff=$(($1 - df_bytes))
  diff=${diff#-}
  [ "$diff" -le $((16 * 1024 * 1024)) ] || fail "$3: $1 bytes, df says $df_bytes"
}
close_to_df "$(probe free 'D:\')" "$WORK" "drive D:"
close_to_df "$(probe free 'D:\ANY\PATH')" "$WORK" "a path on drive D:"
close_to_df "$(probe free '')" "$WORK" "the current drive (working directory)"
close_to_df "$(probe free 'C:NAME')" "$WORK" "C: without a root"
close_to_df "$(probe free 'C:\')" / "C:\\ (the host root)"
[ "$(probe free 'E:')" = 0 ] || fail "a drive that is not mounted has 0 bytes free"

finish
