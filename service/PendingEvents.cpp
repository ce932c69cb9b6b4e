#include "service/PendingEvents.h"

#include "service/EngineCalls.h"

#include <algorithm>
#include <vector>

namespace Vornel {

std::queue<std::int32_t> pendingEvents;
EngineMutex pendingEventsMutex;

namespace {
// Materials deleted while plays were queued; emptied by every frame, since ids are never reused
// and a deleted material can no longer be queued.
std::vector<std::int32_t> deletedWhileQueued;
} // namespace

bool PlayPendingEvents(double t)
{
    std::lock_guard<EngineMutex> lock(pendingEventsMutex);
    EngineCalls& engine = Engine();
    while (!pendingEvents.empty()) {
        const std::int32_t id = pendingEvents.front();
        if (std::find(deletedWhileQueued.begin(), deletedWhileQueued.end(), id) == deletedWhileQueued.end())
            engine.PlayEvent(id, -t, 0.0, 0.0);
        pendingEvents.pop();
    }
    deletedWhileQueued.clear();
    return true;
}

void ForgetQueuedPlays(std::int32_t materialId)
{
    if (materialId >= 0 && !pendingEvents.empty())
        deletedWhileQueued.push_back(materialId);
}

void ReserveForgottenPlays(std::size_t materials)
{
    // With nothing queued nothing is recorded, so no room is needed.
    if (!pendingEvents.empty())
        deletedWhileQueued.reserve(deletedWhileQueued.size() + materials);
}

void ClearPendingEvents()
{
    std::lock_guard<EngineMutex> lock(pendingEventsMutex);
    pendingEvents = {};
    // Its room too: a case starts as the backend does.
    std::vector<std::int32_t>().swap(deletedWhileQueued);
}

} // namespace Vornel
