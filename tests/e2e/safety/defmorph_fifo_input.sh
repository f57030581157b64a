# defmorph refuses at once an input or an output name that is a FIFO: the
# run ends with its failure message instead of waiting for a writer.
. "$SRC/tests/e2e/lib.sh"

status_line() { awk 'NR % 26 == 17' "$1" | tail -1; }
"$BIN/make-config" 17.2B > old.cfg
mkfifo pipe.cfg

for case in "pipe.cfg new.cfg ERROR: COULD NOT OPEN INPUT FILE" "old.cfg pipe.cfg ERROR: COULD NOT OPEN OUTPUT FILE"; do
  read -r input output message <<< "$case"
  status=0
  printf '\n%s\n17.2B\n%s\ny\n' "$input" "$output" | timeout 2 "$BIN/defmorph" > screen.txt || status=$?
  [ "$status" -ne 124 ] || fail "$input to $output: still waiting after 2 s"
  status_line screen.txt | grep -qF "$message" || fail "$input to $output: \"$message\" not on row 17"
  [ -p pipe.cfg ] || fail "$input to $output: the FIFO was replaced"
done
[ "$(ls | sort | tr '\n' ' ')" = "old.cfg pipe.cfg screen.txt " ] || fail "files left: $(ls)"
finish
