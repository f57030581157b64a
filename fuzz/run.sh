#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a bounded time, starting
# from its seed corpus in fuzz/corpus/NAME/ (seeds, and every input that once
# broke the target).
#
#   bash fuzz/run.sh [SECONDS] [BUILD] [NAME...]
#
# SECONDS per target (default 30), BUILD folder (default build-fuzz), NAMEs
# (default all targets). JOBS targets run at once (default 2). A crash, a
# sanitizer report, a run of one input longer than a second, or memory past
# 2 GB fails the target; the input that did it is left in
# BUILD/fuzz-artifacts/NAME/ and its log in BUILD/fuzz-logs/NAME.log. New
# inputs that the fuzzer finds go to BUILD/fuzz-corpus/NAME/, which later
# runs start from as well.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
build=${2:-build-fuzz}
shift $(( $# < 2 ? $# : 2 ))
jobs=${JOBS:-2}

all=(numbers config_a config_b config_c config_d config_e listing file_name message_purge user_purge)
targets=("${@:-${all[@]}}")

# The longest input each target is given.
max_len() {
  case "$1" in
    numbers) echo 64 ;;
    file_name) echo 512 ;;
    config_*) echo 16384 ;;
    *) echo 32768 ;;
  esac
}

CXX=${CXX_FUZZ:-clang++}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON -DCMAKE_CXX_COMPILER="$CXX" > /dev/null
cmake --build "$build" -j"$jobs" --target fuzz-targets

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

run_target() {
  local name=$1
  local exe="$build/fuzz/fuzz-${name//_/-}"
  local corpus="$build/fuzz-corpus/$name" artifacts="$build/fuzz-artifacts/$name/"
  local log="$build/fuzz-logs/$name.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  if "$exe" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 -max_len="$(max_len "$name")" \
      -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" "fuzz/corpus/$name" > "$log" 2>&1; then
    echo "fuzz $name: passed ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz $name: FAILED; last lines of $log:"
    tail -40 "$log" | sed 's/^/    /'
    ls "$artifacts" | sed "s|^|    input kept: $artifacts|"
    return 1
  fi
}

passed=0
failed=0
running=0
for name in "${targets[@]}"; do
  [ -d "fuzz/corpus/$name" ] || { echo "fuzz $name: no such target" >&2; failed=$((failed + 1)); continue; }
  run_target "$name" > "$build/fuzz-logs.$name.out" 2>&1 &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n && passed=$((passed + 1)) || failed=$((failed + 1))
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n && passed=$((passed + 1)) || failed=$((failed + 1))
  running=$((running - 1))
done
for name in "${targets[@]}"; do
  [ -f "$build/fuzz-logs.$name.out" ] && cat "$build/fuzz-logs.$name.out" && rm -f "$build/fuzz-logs.$name.out"
done

echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
