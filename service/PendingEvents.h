#pragma once
// The material ids that "play" queued for the next frame, and the mutex that guards them and
// serialises every call into the engine and the provider after start-up. Lock order: the command
// execution lock (taken by ExecuteCommand) before pendingEventsMutex; never the reverse.
#include <cstdint>
#include <mutex>
#include <queue>

namespace Vornel {

extern std::queue<std::int32_t> pendingEvents;
extern std::mutex pendingEventsMutex;

// Frame thread: plays every queued id at engine time t (PlayEvent(id, -t, 0, 0)) in queue order and
// empties the queue, under pendingEventsMutex. Always true.
bool PlayPendingEvents(double t);

} // namespace Vornel
