#!/usr/bin/env bash
# Main job: builds the Windows deliverables into one output folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake --preset windows -DVORNEL_TESTS=OFF -B build/windows-dist >/dev/null
cmake --build build/windows-dist -j"$(nproc)"
rm -rf dist/windows dist/mvpellora-sdk
cmake --install build/windows-dist --prefix dist/windows >/dev/null
# The simulated vendor SDK, laid out as an SDK install folder, apart from the deliverables.
cmake --install build/windows-dist --component MvPelloraSdk --prefix dist/mvpellora-sdk >/dev/null
echo "Windows deliverables are in $root/dist/windows:"
ls -1 dist/windows | grep -v '^sdk$' | sed 's/^/  /'
echo "The simulated vendor SDK is in $root/dist/mvpellora-sdk (Debug/x64/MvPellora.dll)."
