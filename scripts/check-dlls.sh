#!/usr/bin/env bash
# Checks that every executable and DLL in a Windows output folder imports only DLLs that are in
# that folder or part of Windows.
set -euo pipefail
folder="$1"
objdump=x86_64-w64-mingw32-objdump
system_dlls=" kernel32.dll msvcrt.dll user32.dll advapi32.dll psapi.dll ws2_32.dll shell32.dll ole32.dll oleaut32.dll gdi32.dll shlwapi.dll "
status=0
shopt -s nullglob nocaseglob
for bin in "$folder"/*.exe "$folder"/*.dll; do
  while read -r dll; do
    lower="${dll,,}"
    if [[ "$system_dlls" == *" $lower "* ]] || [[ "$lower" == api-ms-win-* ]]; then continue; fi
    found=""
    for f in "$folder"/*.dll; do [[ "$(basename "${f,,}")" == "$lower" ]] && found=1; done
    if [ -z "$found" ]; then echo "$(basename "$bin") needs $dll, which is not in $folder"; status=1; fi
  done < <("$objdump" -p "$bin" | awk '/DLL Name:/ {print $3}')
done
[ $status -eq 0 ] && echo "every import is in the folder or part of Windows"
exit $status
