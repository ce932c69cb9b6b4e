#!/usr/bin/env bash
# Prints, sorted and one per line, the functions that a binary imports from one library: read from
# the import table (Windows binaries) or from the dynamic symbols (native ones).
set -euo pipefail
export LC_ALL=C
binary="$1"
library="$2"
library_name="$(basename "$library")"
case "$binary" in
  *.dll|*.exe)
    x86_64-w64-mingw32-objdump -p "$binary" | awk -v dll="$library_name" '
      /DLL Name:/ { inside = (tolower($3) == tolower(dll)); next }
      inside && NF == 0 { inside = 0 }
      inside && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print $3 }' | sort -u
    ;;
  *)
    comm -12 <(nm -D --undefined-only "$binary" | awk '{print $NF}' | sort -u) \
             <(nm -D --defined-only "$library" | awk '{print $NF}' | sort -u)
    ;;
esac
