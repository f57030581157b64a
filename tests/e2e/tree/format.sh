# Every C++ source of the tree follows .clang-format. Formatting differs
# between clang-format releases, so the check runs with the release the tree
# was formatted with (14) and is skipped with any other.
. "$SRC/tests/e2e/lib.sh"
cd "$SRC"
if ! command -v clang-format > /dev/null || ! clang-format --version | grep -q 'version 14\.'; then
  echo "skipped: clang-format 14 is not installed"
  finish
  exit 0
fi
mapfile -t sources < <(find platform common purge confconvert fileindex tools bench fuzz \
  -name '*.cc' -o -name '*.h' | sort)
[ "${#sources[@]}" -gt 100 ] || fail "only ${#sources[@]} sources found"
for source in "${sources[@]}"; do
  clang-format --dry-run --Werror "$source" > /dev/null 2>&1 || fail "$source does not follow .clang-format"
done
echo "${#sources[@]} sources checked"
finish
