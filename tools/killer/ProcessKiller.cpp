#include "ProcessKiller.h"

#include "BackendMatch.h"

#include <windows.h>
#include <psapi.h>

#include <cwchar>

namespace VornelKiller {

void KillIfBackend(std::uint32_t processId)
{
    // A name that cannot be read keeps this text and never matches.
    wchar_t name[MAX_PATH] = L"<unknown>";

    DWORD length = 0; // units read; a failed read leaves none to compare

    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (process != nullptr) {
        HMODULE mainModule = nullptr;
        DWORD needed = 0;
        // Room for exactly one handle: the first module is the main executable.
        if (K32EnumProcessModules(process, &mainModule, sizeof(mainModule), &needed))
            length = K32GetModuleBaseNameW(process, mainModule, name, MAX_PATH);
    }

    if (IsBackendModuleName(name, length)) {
        HANDLE target = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
        if (target != nullptr) {
            TerminateProcess(target, 1);
            CloseHandle(target);
        }
    }

    if (process != nullptr)
        CloseHandle(process);
}

} // namespace VornelKiller
