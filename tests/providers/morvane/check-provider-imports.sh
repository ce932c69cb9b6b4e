#!/usr/bin/env bash
# Checks that the provider plug-in imports from the engine library exactly the four functions it
# may use, read from the import table (Windows) or the dynamic symbols (native).
set -euo pipefail
plugin="$1"
engine="$2"
expected="AddDevice GetFrameSize GetPelloraFrameDecodingData GetPelloraHapticFrame"
engine_name="$(basename "$engine")"
case "$plugin" in
  *.dll)
    imported="$(x86_64-w64-mingw32-objdump -p "$plugin" | awk -v dll="$engine_name" '
      /DLL Name:/ { inside = (tolower($3) == tolower(dll)); next }
      inside && NF == 0 { inside = 0 }
      inside && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print $3 }')"
    ;;
  *)
    imported="$(comm -12 <(nm -D --undefined-only "$plugin" | awk '{print $NF}' | sort -u) \
                         <(nm -D --defined-only "$engine" | awk '{print $NF}' | sort -u))"
    ;;
esac
found="$(echo $(echo "$imported" | sort -u))"
if [ "$found" != "$expected" ]; then
  echo "$(basename "$plugin") imports from $engine_name: [$found]; expected [$expected]"
  exit 1
fi
echo "$(basename "$plugin") imports from $engine_name exactly: $found"
