#!/usr/bin/env bash
# Measures the whole chain under Wine: Vornel.exe from the deliverables (dist/windows) with the
# simulated SDK's eight wearables, a generated profile of 32 commands (half looping) played through
# the ring at a steady rate, and cycles of load, active, play and unload of a 10-material profile.
# Prints frame period (beside a bare 30 ms sleep measured in the same run), command latency, the
# backend's CPU share and the growth of its private bytes over the cycles, each against its goal.
# The simulated SDK keeps no frames in memory there, so the memory is the backend's own. Best on an
# otherwise idle machine.
#
#   bash scripts/chain-bench.sh [--seconds S] [--interval MS] [--cycles N]
#
# Defaults: 70 s of playback (over 2,000 frames per device), one command every 125 ms, 1,000
# measured cycles after 20 that let the heap settle. Installs what is missing of the MinGW-w64
# build's packages and Wine, then builds the deliverables (scripts/build.sh; JOBS=N limits its
# compile jobs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh run >/dev/null
bash scripts/build.sh >/dev/null
scratch="$root/build/chain-bench"
mkdir -p "$scratch"
windows_path() { echo "Z:${1//\//\\}"; }
exec build/windows-dist/wine-run.sh build/windows-dist/bin/ChainBench.exe \
  "$(windows_path "$root/dist/windows/Vornel.exe")" "$(windows_path "$root/dist/mvpellora-sdk")" \
  "$(windows_path "$scratch")" "$@"
