#!/usr/bin/env bash
# Checks the Windows output folder as a user gets it: installs the build tree (stripped, as
# scripts/build.sh does) into a scratch folder, finds no debug information in any installed
# program or DLL, then builds a small program with the MinGW compiler against the folder's sdk/
# alone and runs it beside the installed DLLs.
# Usage: check-installed.sh BUILD_DIR CXX OBJDUMP [EMULATOR...]
set -euo pipefail
build="$1"; cxx="$2"; objdump="$3"; shift 3
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
scratch="$build/installed-check"
rm -rf "$scratch"
cmake --install "$build" --prefix "$scratch/dist" --strip >/dev/null

status=0
shopt -s nullglob nocaseglob
for bin in "$scratch"/dist/*.exe "$scratch"/dist/*.dll; do
  if "$objdump" -h "$bin" | grep -q ' \.debug_'; then
    echo "$(basename "$bin") still carries debug information"
    status=1
  fi
done

"$cxx" -std=c++17 -Wall -Wextra -Werror -I "$scratch/dist/sdk/include" \
  "$root/tests/installed/InstalledSdkProgram.cpp" -L "$scratch/dist/sdk/lib" -lVossa \
  -o "$scratch/dist/InstalledSdkProgram.exe"
# The program must end by itself; a minute is far more than it needs, Wine's start included.
if ! output="$(timeout 60 "$@" "$scratch/dist/InstalledSdkProgram.exe" </dev/null 2>&1)"; then
  echo "the program built against the installed folder failed: $output"
  status=1
else
  echo "$output"
fi
[ $status -eq 0 ] && echo "installed folder stripped; a program builds against its sdk/ and runs"
exit $status
