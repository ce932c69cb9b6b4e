#!/usr/bin/env bash
# Checks that the provider plug-in imports from the engine library exactly the four functions it
# may use, read from the import table (Windows) or the dynamic symbols (native).
set -euo pipefail
plugin="$1"
engine="$2"
expected="AddDevice GetFrameSize GetPelloraFrameDecodingData GetPelloraHapticFrame"
engine_name="$(basename "$engine")"
found="$(echo $(bash "$(dirname "$0")/../../support/imported-names.sh" "$plugin" "$engine"))"
if [ "$found" != "$expected" ]; then
  echo "$(basename "$plugin") imports from $engine_name: [$found]; expected [$expected]"
  exit 1
fi
echo "$(basename "$plugin") imports from $engine_name exactly: $found"
