#pragma once
// The registry values that locate the SDK ("InstallDir" under the vendor's and the platform's key,
// 32-bit view of HKLM), written by a test and removed again. Tests that use it hold the ctest
// resource lock "mvpellora_registry".
#include <windows.h>

#include <string>

class InstallDirRegistry {
public:
    static constexpr const char* kVendorKey = "SOFTWARE\\Morvane\\Pellora";
    static constexpr const char* kPlatformKey = "SOFTWARE\\Pellora\\Morvane";

    // Starts without either key, whatever an earlier run left.
    InstallDirRegistry() { Remove(); }
    ~InstallDirRegistry() { Remove(); }
    InstallDirRegistry(const InstallDirRegistry&) = delete;
    InstallDirRegistry& operator=(const InstallDirRegistry&) = delete;

    // "InstallDir" = text, as REG_SZ with its terminator.
    static bool Set(const char* key, const std::string& text);
    // "InstallDir" = the given bytes and type, in the given view.
    static bool SetRaw(const char* key, DWORD type, const void* data, DWORD size, REGSAM view = KEY_WOW64_32KEY);
    static void Remove();
};
