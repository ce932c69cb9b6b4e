#!/usr/bin/env bash
# Runs the backend under Wine from the deliverables, as a user would, with the simulated vendor SDK
# installed apart (found through the registry) and a profile root beside it.
#
#   bash scripts/run.sh                  builds what is missing, then starts Vornel.exe with its
#                                        pilot menu on this terminal
#   bash scripts/run.sh send TEXT...     sends command texts through the ring to the running
#                                        backend (RingProducer options first, e.g. --batch)
#   bash scripts/run.sh frames           follows the frames the devices receive, decoded
#   bash scripts/run.sh stop             ends a running backend with VornelKiller
#
# Everything lives in build/run/: the Wine prefix, the working folder work/, the profile root
# HapticFolders/ (the backend's "../HapticFolders/"), and frames.txt, the SDK's frame capture.
# VORNEL_MVPELLORA_DEVICES may name a device set file of the simulated SDK (default: its wearables).
# Try: menu entry 0 (example profile), then from another terminal
#   bash scripts/run.sh send "load;HapticFolderExample" "active;HapticFolderExample" "play;Command1"
#   bash scripts/run.sh frames
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
run="$root/build/run"
dist="$root/dist/windows"
sdk="$root/dist/mvpellora-sdk"
tools="$root/build/windows-dist/bin"

export WINEPREFIX="$run/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

windows_path() { echo "Z:${1//\//\\}"; }

build_if_missing() {
  local need=""
  for f in "$dist/Vornel.exe" "$dist/VornelKiller.exe" "$sdk/Debug/x64/MvPellora.dll" \
           "$tools/RingProducer.exe" "$tools/MvPelloraDecode.exe"; do
    [ -f "$f" ] || need=1
  done
  if [ -n "$need" ]; then
    echo "run: building the deliverables (scripts/build.sh)"
    bash "$root/scripts/build.sh"
  fi
}

prepare_prefix() {
  mkdir -p "$run/work" "$run/HapticFolders"
  if [ ! -f "$WINEPREFIX/.ready" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
    touch "$WINEPREFIX/.ready"
  fi
  # The loader reads InstallDir from the 32-bit view; the install folder holds Debug\x64\MvPellora.dll.
  wine reg add 'HKLM\SOFTWARE\Morvane\Pellora' /v InstallDir /t REG_SZ /d "$(windows_path "$sdk")" \
    /reg:32 /f >/dev/null 2>&1
}

case "${1:-start}" in
  start)
    build_if_missing
    prepare_prefix
    export VORNEL_MVPELLORA_CAPTURE="$(windows_path "$run/frames.txt")"
    echo "run: profiles in $run/HapticFolders, frames captured in $run/frames.txt"
    cd "$run/work"
    exec wine "$dist/Vornel.exe"
    ;;
  send)
    shift
    [ $# -gt 0 ] || { echo "usage: scripts/run.sh send [RingProducer options] TEXT..."; exit 1; }
    exec wine "$tools/RingProducer.exe" --wait 10000 "$@"
    ;;
  frames)
    # Decodes what arrived each second (one decoder start per batch, not per frame).
    capture="$run/frames.txt"
    touch "$capture"
    offset=$(stat -c %s "$capture")
    while sleep 1; do
      size=$(stat -c %s "$capture")
      [ "$size" -lt "$offset" ] && offset=0 # a new capture
      [ "$size" -gt "$offset" ] || continue
      # Whole lines only: a line being written waits for the next batch.
      tail -c +"$((offset + 1))" "$capture" | head -c "$((size - offset))" > "$run/frames-new.txt"
      head -n "$(tr -cd '\n' < "$run/frames-new.txt" | wc -c)" "$run/frames-new.txt" > "$run/frames-batch.txt"
      offset=$((offset + $(stat -c %s "$run/frames-batch.txt")))
      [ -s "$run/frames-batch.txt" ] || continue
      wine "$tools/MvPelloraDecode.exe" "$(windows_path "$run/frames-batch.txt")"
    done
    ;;
  stop)
    exec wine "$dist/VornelKiller.exe"
    ;;
  *)
    sed -n '2,20p' "$0"
    exit 1
    ;;
esac
