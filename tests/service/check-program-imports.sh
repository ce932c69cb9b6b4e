#!/usr/bin/env bash
# Checks that Vornel.exe imports from the engine and from the provider plug-in exactly the functions
# the backend may call, read from its import table.
set -euo pipefail
program="$1"
engine="$2"
provider="$3"
names="$(dirname "$0")/../support/imported-names.sh"
status=0
check() {
  local library="$1" expected="$2" found
  found="$(echo $(bash "$names" "$program" "$library"))"
  if [ "$found" != "$expected" ]; then
    echo "$(basename "$program") imports from $(basename "$library"): [$found]; expected [$expected]"
    status=1
  else
    echo "$(basename "$program") imports from $(basename "$library") exactly: $found"
  fi
}
check "$engine" "AddHM AddTargetToEventMarshal ClearEvent ComputeAllEvents DeleteHM EventOverride Init PlayEvent RemoveAllTargetsFromEvent RemoveTargetFromEventMarshal SetEventLoop SetTargetIntensityMarshal StopAllEvents StopEvent"
check "$provider" "ProviderInit ProviderIsPresent ProviderRenderHaptics"
exit $status
