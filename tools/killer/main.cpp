// Terminates every running backend process. Reads no arguments and prints nothing.
#include "ProcessIdList.h"
#include "ProcessKiller.h"

#include <windows.h>
#include <psapi.h>

int main()
{
    // Adapts K32EnumProcesses to the EnumerateFn shape, passing its DWORD byte count back as the
    // reported bytes.
    const VornelKiller::EnumerateFn enumerate = [](std::uint32_t* ids, std::uint32_t capacityBytes,
                                                   std::uint32_t* bytesReturned) {
        DWORD returned = 0;
        const BOOL ok = K32EnumProcesses(reinterpret_cast<DWORD*>(ids), capacityBytes, &returned);
        *bytesReturned = returned;
        return ok != FALSE;
    };

    std::vector<std::uint32_t> ids;
    // Exits with 1 only when no process list can be read. Otherwise it returns 0 however many
    // processes were terminated.
    if (!VornelKiller::ReadProcessIds(enumerate, ids))
        return 1;

    for (const std::uint32_t id : ids) {
        if (id != 0) // the idle process
            VornelKiller::KillIfBackend(id);
    }
    return 0;
}
