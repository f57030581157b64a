#!/usr/bin/env bash
# Runs every benchmark; each prints its ratios with their aims and one
# "verdict:" line per pass. At the end the verdicts come again, one line per
# pass, and the script fails when a benchmark could not run.
# Usage: bench/all.sh [build folder]   (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for script in run bxsweep users_rebuild listweft dry_run; do
  echo "== bench/$script.sh"
  bash "$here/$script.sh" "$@" 2>&1 | tee -a "$log"
done
echo "== verdicts"
grep '^verdict: ' "$log" || echo "no verdicts"
