#include "providers/morvane/ApiConfig.h"
#include "providers/morvane/CMvPelloraApi.h"
#include "providers/morvane/SdkLocator.h"

#include <cstdio>

HRESULT CMvPelloraApi::LoadHapticsLibrary()
{
    // First hit wins: the vendor's install folder, the platform's, then the host program's.
    std::wstring folder;
    bool found = false;
    if (!apiConfig.m_installDirVendor.empty()) {
        folder = MakeDllFolder(apiConfig.m_installDirVendor);
        found = IsFileExist(folder, kHapticsLibraryFile);
    }
    if (!found && !apiConfig.m_installDirPlatform.empty()) {
        folder = MakeDllFolder(apiConfig.m_installDirPlatform);
        found = IsFileExist(folder, kHapticsLibraryFile);
    }
    if (!found) {
        folder = HostProgramFolder();
        found = IsFileExist(folder, kHapticsLibraryFile);
    }
    if (!found)
        return E_FAIL;

    // The SDK's own dependencies are then looked for in its folder first, never in the current
    // directory ahead of it (the backend runs as administrator).
    const std::wstring path = folder + L"\\" + WidenAnsi(kHapticsLibraryFile);
    m_hModule = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_hModule) {
        const DWORD error = GetLastError();
        std::printf("CMvPelloraApi::LoadHapticsLibrary: DLL '%s' LoadLibraryEx failed (%lX).\n",
                    NarrowAnsi(path).c_str(), error);
        std::fflush(stdout);
        return E_FAIL;
    }
    // The whole folder, however long: a cut text would name another folder.
    return CheckLoadedLibrary(NarrowAnsi(folder));
}

void (*CMvPelloraApi::FindEntry(const char* name) const)()
{
    return m_hModule ? reinterpret_cast<void (*)()>(GetProcAddress(m_hModule, name)) : nullptr;
}

void CMvPelloraApi::UnloadLibrary()
{
    FreeLibrary(m_hModule);
}
