#include "service/ThreadPriority.h"

#include <pthread.h>
#include <windows.h>

namespace Vornel {

void RaiseToAboveNormal(std::thread& thread)
{
    // native_handle() is a winpthreads handle; SetThreadPriority needs the Win32 one behind it.
    const HANDLE handle = static_cast<HANDLE>(pthread_gethandle(thread.native_handle()));
    if (handle != nullptr)
        SetThreadPriority(handle, THREAD_PRIORITY_ABOVE_NORMAL);
}

} // namespace Vornel
