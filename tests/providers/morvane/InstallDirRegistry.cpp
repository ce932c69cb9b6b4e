/*
 * Writes and deletes the "InstallDir" value under HKLM. Set stores text through SetRaw, which
 * creates the key in the requested view and closes it whatever the write returned. Remove deletes
 * both keys and then their parents in the 32- and 64-bit views, ignoring every failure.
 */
#include "InstallDirRegistry.h"

bool InstallDirRegistry::Set(const char* key, const std::string& text)
{
    // The size includes the terminating NUL, so "C:\SDK" is written as 7 bytes.
    return SetRaw(key, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

bool InstallDirRegistry::SetRaw(const char* key, DWORD type, const void* data, DWORD size, REGSAM view)
{
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG result = RegSetValueExA(handle, "InstallDir", 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

void InstallDirRegistry::Remove()
{
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
        for (const char* key : {kVendorKey, kPlatformKey})
            RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key, view, 0);
        // The parents go only when nothing else is in them.
        for (const char* key : {"SOFTWARE\\Morvane", "SOFTWARE\\Pellora"})
            RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key, view, 0);
    }
}
