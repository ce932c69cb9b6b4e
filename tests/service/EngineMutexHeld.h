#pragma once
// Whether some thread holds pendingEventsMutex, asked from another thread (a thread may not
// try_lock a mutex it holds). Tests check with it that engine and provider calls are made under
// the mutex.
#include "service/PendingEvents.h"

#include <future>

namespace ServiceTests {

inline bool EngineMutexHeld()
{
    return std::async(std::launch::async, [] {
               if (!Vornel::pendingEventsMutex.try_lock())
                   return true;
               Vornel::pendingEventsMutex.unlock();
               return false;
           }).get();
}

} // namespace ServiceTests
