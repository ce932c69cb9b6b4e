#!/usr/bin/env bash
# Runs the backend under Wine from the deliverables, as a user would, with the simulated vendor SDK
# installed apart (found through the registry) and a profile root beside it.
#
#   bash scripts/run.sh                  builds what is missing, then starts Vornel.exe with its
#                                        pilot menu on this terminal
#   bash scripts/run.sh send TEXT...     sends command texts through the ring to the running
#                                        backend (RingProducer options first, e.g. --batch)
#   bash scripts/run.sh frames           follows the frames that sound, one line per device and
#                                        frame: its time, the device and the strongest amplitude
#                                        of each actuator ("." for a silent one)
#   bash scripts/run.sh frames --full    follows every frame, decoded per actuator and band
#   bash scripts/run.sh stop             ends a running backend with VornelKiller
#
# Starting installs what is missing of Wine and the packages the deliverables are built with
# first (scripts/setup.sh run); the other commands need a backend started that way.
#
# Everything lives in build/run/: the Wine prefix, the working folder work/, the profile root
# HapticFolders/ (the backend's "../HapticFolders/"), and frames.txt, the SDK's frame capture.
# The capture is kept bounded: at CAPTURE_MB megabytes (default 16, about a minute of the eight
# wearables) frames.txt becomes frames.txt.1, replacing the previous one, and starts again.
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
    # Quick when all are present; what goes wrong is said on standard error.
    bash "$root/scripts/setup.sh" run >/dev/null
    build_if_missing
    prepare_prefix
    export VORNEL_MVPELLORA_CAPTURE="$(windows_path "$run/frames.txt")"
    [[ "${CAPTURE_MB:-16}" =~ ^[1-9][0-9]{0,5}$ ]] || { echo "run: CAPTURE_MB must be a whole number of megabytes"; exit 1; }
    export VORNEL_MVPELLORA_CAPTURE_MAX_BYTES=$(( ${CAPTURE_MB:-16} * 1024 * 1024 ))
    echo "run: profiles in $run/HapticFolders, frames captured in $run/frames.txt (and frames.txt.1)"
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
    view="--sounding"
    case "${2:-}" in
      "") ;;
      --full) view="" ;;
      *) echo "usage: scripts/run.sh frames [--full]"; exit 1 ;;
    esac
    capture="$run/frames.txt"
    touch "$capture"
    offset=$(stat -c %s "$capture")
    while sleep 1; do
      size=$(stat -c %s "$capture")
      : > "$run/frames-new.txt"
      if [ "$size" -lt "$offset" ]; then
        # Rotated (or a new capture): the rest of the file read so far is frames.txt.1 now.
        if [ -f "$capture.1" ] && [ "$(stat -c %s "$capture.1")" -ge "$offset" ]; then
          tail -c +"$((offset + 1))" "$capture.1" > "$run/frames-new.txt"
        fi
        offset=0
      fi
      [ "$size" -gt "$offset" ] || [ -s "$run/frames-new.txt" ] || continue
      # Whole lines only: a line being written waits for the next batch.
      # (head first: it stops at the size taken, and tail reads all it is given, so no pipe breaks)
      head -c "$size" "$capture" | tail -c +"$((offset + 1))" > "$run/frames-part.txt"
      lines=$(tr -cd '\n' < "$run/frames-part.txt" | wc -c)
      head -n "$lines" "$run/frames-part.txt" >> "$run/frames-new.txt"
      offset=$((offset + $(head -n "$lines" "$run/frames-part.txt" | wc -c)))
      [ -s "$run/frames-new.txt" ] || continue
      wine "$tools/MvPelloraDecode.exe" $view "$(windows_path "$run/frames-new.txt")"
    done
    ;;
  stop)
    exec wine "$dist/VornelKiller.exe"
    ;;
  *)
    # The comment header, whatever its length.
    sed -n '2,/^[^#]/{/^#/p}' "$0"
    exit 1
    ;;
esac
