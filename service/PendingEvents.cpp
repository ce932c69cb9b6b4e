#include "service/PendingEvents.h"

#include "service/EngineCalls.h"

namespace Vornel {

std::queue<std::int32_t> pendingEvents;
std::mutex pendingEventsMutex;

bool PlayPendingEvents(double t)
{
    std::lock_guard<std::mutex> lock(pendingEventsMutex);
    EngineCalls& engine = Engine();
    while (!pendingEvents.empty()) {
        engine.PlayEvent(pendingEvents.front(), -t, 0.0, 0.0);
        pendingEvents.pop();
    }
    return true;
}

} // namespace Vornel
