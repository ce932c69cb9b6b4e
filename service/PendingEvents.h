#pragma once
// The material ids that "play" queued for the next frame, and the mutex that guards them and
// serialises every call into the engine and the provider after start-up. Lock order: the command
// execution lock (taken by ExecuteCommand and LoadGeneratedGame) before pendingEventsMutex; never
// the reverse.
#include "service/EngineMutex.h"

#include <cstddef>
#include <cstdint>
#include <queue>

namespace Vornel {

extern std::queue<std::int32_t> pendingEvents;
extern EngineMutex pendingEventsMutex;

// Frame thread: plays every queued id at engine time t (PlayEvent(id, -t, 0, 0)) in queue order and
// empties the queue, under pendingEventsMutex. Always true.
bool PlayPendingEvents(double t);

// The backend deleted this material (caller holds pendingEventsMutex): a play of it still queued
// is dropped by the next PlayPendingEvents, since playing a deleted material would leave the
// engine an event that never ends.
void ForgetQueuedPlays(std::int32_t materialId);
// Makes room for that many ForgetQueuedPlays before the next frame (caller holds
// pendingEventsMutex), so that a deletion can fail before it begins, never halfway.
void ReserveForgottenPlays(std::size_t materials);

// Empties the queue without playing it (tests and fuzzers start each case afresh).
void ClearPendingEvents();

} // namespace Vornel
