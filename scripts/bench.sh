#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them; extra arguments go to every benchmark
# (for example --benchmark_filter=Frame).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh >/dev/null
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j"$(nproc)" >/dev/null
shopt -s nullglob
for bench in build/native-release/bin/*Bench; do
  echo "== $(basename "$bench")"
  "$bench" "$@"
done
