#!/usr/bin/env bash
# The main job on sample data: bx-sweep purges a fresh message file of a few
# hundred messages (some killed, some damaged, dated over two years) of its
# killed messages and those more than a year old, deleting the backup (K)
# and logging what it did (LOG). The files stay in the demo folder to look at.
# Usage: tools/demo.sh [build folder]   (default: build)
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build}
case "$BUILD" in /*) ;; *) BUILD="$SRC/$BUILD" ;; esac

cmake -S "$SRC" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j2 --target bx-sweep make-messages >/dev/null

DEMO="$BUILD/demo"
rm -rf "$DEMO"
mkdir -p "$DEMO"
cd "$DEMO"
export DOSDRIVES="C=$DEMO"

# A fresh sample every time, its dates counted back from today.
"$BUILD/bin/make-messages" MESSAGES --seed 1989 --random 300 --max 400 --today "$(date +%m-%d-%Y)"
cp MESSAGES MESSAGES.sample
echo "Sample message file: $DEMO/MESSAGES, $(($(stat -c %s MESSAGES) / 128)) records of 128 bytes"
echo "Running:  bx-sweep MESSAGES /MSG:DELD365 K LOG"
echo

"$BUILD/bin/bx-sweep" MESSAGES /MSG:DELD365 K LOG

echo
echo "The log, $DEMO/b-sweep.log, ends with:"
tail -n 5 b-sweep.log | sed 's/^/    /'
echo "Purged messages logged: $(grep -c 'Purged\.\.\.' b-sweep.log)"
echo "The file before the purge is kept as $DEMO/MESSAGES.sample"
