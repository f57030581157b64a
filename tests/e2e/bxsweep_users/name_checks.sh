# The name checks of a message purge against a generated users file: NF, NT,
# O alone, and the O inside a users-file name, byte for byte in remote output.
. "$SRC/tests/e2e/lib.sh"
. "$SRC/tests/e2e/bxsweep/helpers.bash"
. "$SRC/tests/e2e/bxsweep_users/helpers.bash"

users USERS --slots 50 "JOHN SMITH,50,0,130" "MARY JONES,50,0,100"
cp USERS OLDUSERS

# Eight messages of two records; headers at records 6, 8, ..., 20.
messages ORIGINAL a2#101 a2#102 a2#103 m2#120 m2#140 a2#121 m2#122 a2#123
set_names ORIGINAL 6 "NOBODY" "MARY JONES"
set_names ORIGINAL 8 "SYSOP" "NOBODY"
set_names ORIGINAL 10 "JOHN SMITH" "ALL"
set_names ORIGINAL 12 "MARY JONES" "JOHN SMITH"  # *120: read (last read 130)
set_names ORIGINAL 14 "MARY JONES" "JOHN SMITH"  # *140: not read yet
set_names ORIGINAL 16 "MARY JONES" "JOHN SMITH"  # 121: no mark
set_names ORIGINAL 18 "JOHN SMITH" "NOBODY"      # *122 to a name that is no user
set_names ORIGINAL 20 "JOHN SMITH" "SYSOP"
SHOWN=("  101" "  102" "  103" "* 120" "* 140" "  121" "* 122" "  123")

# check GROUP3 DECISION...: purges a fresh copy with that group3 and compares
# the output with one decision per message, "keep" or the purge reason.
check() {
  local group3=$1 kept=0 purged=0 i
  shift
  local decisions=("$@")
  cp ORIGINAL MSGS
  sweep MSGS /MSG:K REMOTE "//$group3" > out < /dev/null
  {
    start_screen
    purge_banner MSGS
    printf 'Bldg new MSG file\r'
    for i in 0 1 2 3 4 5 6 7; do
      if [ "${decisions[$i]}" = keep ]; then
        lines "Msg #${SHOWN[$i]} Copied..."
        kept=$((kept + 1))
      else
        lines "Msg #${SHOWN[$i]}          Purged...${decisions[$i]}"
        purged=$((purged + 1))
      fi
    done
    printf '    Writing Buffer to disk...\r%29s\r\r\n' ''
    printf 'Working ...\r'
    lines "MSGS: $kept Act, $((500 - kept)) Avl, $purged Purged.  MSG RECS: $((36 - 2 * kept)) Avl, $((2 * kept)) Used, 2 RPM" \
      "NODE Records: 4 in file" "MAX  MSGS: 500, RECORDS: 41"
  } > expected.out
  expect_output "name checks $group3" out
}

# Senders must be users; SYSOP is one.
check "NF(USERS)" "   SNR . NOBODY" keep keep keep keep keep keep keep
# Addressees must be users; ALL and SYSOP are kept without a lookup.
check "NT(USERS)" keep "   RNR . NOBODY" keep keep keep keep "   RNR . NOBODY" keep
# O alone: only marked messages their addressee has read go; a marked
# message to a name that is no user has nothing read and stays.
check "O(USERS)" keep keep keep "   RRM . JOHN SMITH LMR # 130" keep keep keep keep
# The O of OLDUSERS brings the read check, and since group3 does not begin
# with O, the addressee check as well.
check "NF(OLDUSERS)" "   SNR . NOBODY" "   RNR . NOBODY" keep "   RRM . JOHN SMITH LMR # 130" keep keep \
  "   RNR . NOBODY" keep

finish
