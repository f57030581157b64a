# The layers of the tree: the platform, then common/, then one folder per
# program; nothing includes a layer above its own, and no program includes
# another's code. (Inside purge/, the test purge_layers checks its own layers.)
# Test code may include the fakes and fixtures of the layers below it only.
. "$SRC/tests/e2e/lib.sh"
cd "$SRC"

# allowed FOLDER: the top folders that FOLDER's sources may include.
allowed() {
  case $1 in
    platform) echo "platform" ;;
    common) echo "common platform" ;;
    purge | confconvert | fileindex) echo "$1 common platform" ;;
  esac
}

checked=0
for folder in platform common purge confconvert fileindex; do
  ok=" $(allowed "$folder") "
  while IFS= read -r line; do
    file=${line%%:*}
    header=$(sed -E 's/^[^"]*"([^"]*)".*$/\1/' <<< "${line#*:}")
    top=${header%%/*}
    [ "$top" = "$header" ] && continue  # a header beside the source
    case "$ok" in *" $top "*) ;; *) fail "$file includes $header: $top lies above or beside $folder" ;; esac
    checked=$((checked + 1))
  done < <(grep -rE --include='*.cc' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" || true)
done
[ "$checked" -gt 100 ] || fail "only $checked includes checked: the check looks at nothing"
echo "$checked includes checked"
finish
