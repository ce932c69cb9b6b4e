#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them; extra arguments go to every benchmark
# (for example --benchmark_filter=Frame). Installs what is missing of cmake, make, g++,
# nlohmann-json, googletest (the configuration has its tests) and Google Benchmark first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh bench >/dev/null
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j"$(nproc)" >/dev/null
shopt -s nullglob
for bench in build/native-release/bin/*Bench; do
  echo "== $(basename "$bench")"
  "$bench" "$@"
done
