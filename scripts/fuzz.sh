#!/usr/bin/env bash
# Runs every libFuzzer harness for a given time (seconds each, default 60) or a given number of
# executions (--runs N). Crashes, hangs and sanitizer reports fail the run; their inputs are kept
# in build/fuzz/artifacts/. A harness names its seed folders in a line "// seeds: dir dir ...".
# FUZZ_JOBS=N runs N fuzzing processes per harness; FUZZ_ONLY=Name runs one harness.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
limit="-max_total_time=${1:-60}"
if [ "${1:-}" = "--runs" ]; then limit="-runs=${2:?number of runs}"; fi

bash scripts/setup.sh >/dev/null
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" >/dev/null

mkdir -p build/fuzz/artifacts
status=0
shopt -s nullglob
for src in tests/fuzz/*Fuzzer.cpp; do
  name="$(basename "$src" .cpp)"
  if [ -n "${FUZZ_ONLY:-}" ] && [ "$FUZZ_ONLY" != "$name" ]; then continue; fi
  # Absolute paths: the backend harnesses change the working folder while they run.
  corpus="$root/build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  for dir in $(sed -n 's|^// seeds: ||p' "$src"); do
    [ -d "$dir" ] && seeds+=("$root/$dir")
  done
  echo "== $name ($limit)"
  parallel=()
  if [ "${FUZZ_JOBS:-1}" -gt 1 ]; then parallel=(-fork="$FUZZ_JOBS" -ignore_crashes=0); fi
  if ! "build/fuzz/bin/$name" "$limit" "${parallel[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$root/build/fuzz/artifacts/$name-" "$corpus" "${seeds[@]}" \
        > "build/fuzz/$name.log" 2>&1; then
    echo "$name FAILED; see build/fuzz/$name.log"
    tail -40 "build/fuzz/$name.log"
    status=1
  else
    # The last status line: executions, coverage, and oom/timeout/crash counts in parallel runs.
    grep -E '^stat::number_of_executed_units|^#[0-9]+: ' "build/fuzz/$name.log" | tail -n 1 | cut -c1-120 || true
  fi
done
exit $status
