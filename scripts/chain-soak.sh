#!/usr/bin/env bash
# The long forms of the chain's robustness runs under Wine (their short forms are the ctest entry
# chain_robustness_tests): a ring storm of 100,000 slots and a hot-plug soak of 60 s, each followed
# by valid commands that must still work and a clean exit.
#
#   bash scripts/chain-soak.sh [storm slots] [soak seconds] [storm seed]
#
# Installs what is missing of the MinGW-w64 build's packages, Wine and googletest first (the
# robustness runs are a test of the windows configuration).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash scripts/setup.sh windows-tests >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j"${JOBS:-3}" --target chain_robustness_tests Vornel VornelKiller MvPelloraSim >/dev/null
export VORNEL_STORM_SLOTS="${1:-100000}" VORNEL_SOAK_SECONDS="${2:-60}" VORNEL_STORM_SEED="${3:-$RANDOM}"
echo "ring storm: $VORNEL_STORM_SLOTS slots, seed $VORNEL_STORM_SEED; hot-plug soak: $VORNEL_SOAK_SECONDS s"
exec build/windows/wine-run.sh build/windows/bin/chain_robustness_tests.exe
