#!/usr/bin/env bash
# Main job: builds the Windows deliverables into one output folder (JOBS=N: N compile jobs).
# Installs what is missing of cmake, make, the MinGW-w64 toolchain and nlohmann-json first
# (scripts/setup.sh build); no host compiler, no Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh build
cmake --preset windows -DVORNEL_TESTS=OFF -B build/windows-dist >/dev/null
cmake --build build/windows-dist -j"${JOBS:-$(nproc)}"
rm -rf dist/windows dist/mvpellora-sdk
# Stripped of debug information, the runtime DLLs included (cmake/Deliverables.cmake).
cmake --install build/windows-dist --prefix dist/windows --strip >/dev/null
# The simulated vendor SDK, laid out as an SDK install folder, apart from the deliverables.
cmake --install build/windows-dist --component MvPelloraSdk --prefix dist/mvpellora-sdk --strip >/dev/null
echo "Windows deliverables are in $root/dist/windows:"
(cd dist/windows && find . -type f -printf '%P\t%s\n' | sort | awk -F'\t' '{printf "  %-40s %8.0f KB\n", $1, $2 / 1024}')
echo "Programs include sdk/include/engine/api/Vossa.h and link sdk/lib/libVossa.dll.a."
echo "The simulated vendor SDK is in $root/dist/mvpellora-sdk (Debug/x64/MvPellora.dll)."
