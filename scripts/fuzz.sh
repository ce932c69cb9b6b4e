#!/usr/bin/env bash
# Runs every libFuzzer harness for a given time (seconds each, default 60) or a given number of
# executions (--runs N). A crash, a sanitizer report, a hang (one input running over 10 s) and an
# out-of-memory (over 2 GB) fail the run, in parallel runs too; their inputs are kept in
# build/fuzz/artifacts/. A harness names its seed folders in a line "// seeds: dir dir ...".
# FUZZ_JOBS=N runs N fuzzing processes per harness; FUZZ_ONLY=Name runs one harness.
# Installs what is missing of cmake, make, nlohmann-json, clang and clang's fuzzing runtime first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
# A timed run that outlives its time by 5 minutes is itself a hang (the per-input time-out cannot
# see a fuzzer stuck outside an input); a run of a number of executions has no such bound (0).
if [ "${1:-}" = "--runs" ]; then
  limit=(-runs="${2:?number of runs}")
  guard=0
else
  limit=(-max_total_time="${1:-60}")
  guard=$(( ${1:-60} + 300 ))
fi

bash scripts/setup.sh fuzz >/dev/null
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
    if [ -d "$dir" ]; then seeds+=("$root/$dir"); else echo "$name: seed folder $dir is missing"; status=1; fi
  done
  echo "== $name (${limit[*]})"
  parallel=()
  # Fork mode ignores hangs and out-of-memory by default, and its exit code is then that of
  # whichever job ended last: make every finding stop the run.
  if [ "${FUZZ_JOBS:-1}" -gt 1 ]; then
    parallel=(-fork="$FUZZ_JOBS" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
  fi
  log="build/fuzz/$name.log"
  rc=0
  timeout --kill-after=30 "$guard" "build/fuzz/bin/$name" "${limit[@]}" "${parallel[@]}" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$root/build/fuzz/artifacts/$name-" \
      "$corpus" "${seeds[@]}" > "$log" 2>&1 || rc=$?
  # The last status line: executions, coverage, and in parallel runs the oom/timeout/crash counts.
  last="$(grep -E '^stat::number_of_executed_units|^#[0-9]+: ' "$log" | tail -n 1 | cut -c1-120 || true)"
  findings="$(sed -n 's|.*oom/timeout/crash: \([0-9]*/[0-9]*/[0-9]*\).*|\1|p' "$log" | tail -n 1)"
  if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    echo "$name did not end within $guard s (hung); see $log"
    status=1
  elif [ "$rc" -ne 0 ] || { [ -n "$findings" ] && [ "$findings" != "0/0/0" ]; }; then
    echo "$name FAILED (exit $rc${findings:+, oom/timeout/crash $findings}); see $log"
    tail -40 "$log"
    status=1
  else
    echo "$last"
  fi
done
exit $status
