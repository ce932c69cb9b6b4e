#!/usr/bin/env bash
# Installs every package the project uses when missing (scripts/setup.sh all: the MinGW-w64
# toolchain, Wine, g++, clang and its fuzzing runtime, googletest, Google Benchmark, nlohmann-json,
# cmake, make), builds both configurations and runs every test in both.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

bash scripts/setup.sh all

echo "== set-up script, against stand-ins for apt, dpkg, sudo and clang"
bash tests/scripts/setup-test.sh

echo "== native (g++, AddressSanitizer + UBSan)"
cmake --preset native >/dev/null
cmake --build --preset native -j"$jobs"
ctest --preset native -j"$jobs"

echo "== provider stress test (g++, ThreadSanitizer)"
cmake --preset native-tsan >/dev/null
cmake --build --preset native-tsan -j"$jobs"
ctest --preset native-tsan

echo "== fuzzing smoke run (clang, libFuzzer, ASan + UBSan), 20 s per harness"
bash scripts/fuzz.sh 20

echo "== windows (MinGW-w64, tests under Wine)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"
status=0
ctest --preset windows -j"$jobs" || status=$?
# Leave no Wine server behind.
WINEPREFIX="$root/build/windows/wineprefix" wineserver -k 2>/dev/null || true
exit $status
