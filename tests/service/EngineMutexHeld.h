#pragma once
// Whether the calling thread holds pendingEventsMutex. Tests check with it, from inside the engine
// and provider calls they record, that each call is made under the mutex by the thread making it.
#include "service/PendingEvents.h"

namespace ServiceTests {

inline bool EngineMutexHeld()
{
    return Vornel::pendingEventsMutex.HeldByCaller();
}

} // namespace ServiceTests
