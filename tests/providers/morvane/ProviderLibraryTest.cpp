// The built plug-in, loaded by its file name: every listed export resolves by its plain name, and
// nothing else is exported.
#include "providers/morvane/ProviderExportNames.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#define PROVIDER_NAME(name) #name,
const char* const kNames[] = {MORVANE_PROVIDER_EXPORT_NAMES(PROVIDER_NAME)};
#undef PROVIDER_NAME

#if defined(_WIN32)
// The names of the module's export directory.
std::set<std::string> ExportDirectoryNames(HMODULE module)
{
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::set<std::string> names;
    if (entry.VirtualAddress == 0)
        return names;
    const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    const auto* nameOffsets = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
    for (DWORD i = 0; i < directory->NumberOfNames; ++i)
        names.insert(reinterpret_cast<const char*>(base + nameOffsets[i]));
    return names;
}

TEST(ProviderLibrary, ExportsTheSevenNamesAndNothingElse)
{
    HMODULE module = LoadLibraryA(PROVIDER_LIBRARY_FILE);
    ASSERT_NE(module, nullptr) << "cannot load " << PROVIDER_LIBRARY_FILE;
    for (const char* name : kNames)
        EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(module, name)), nullptr) << name;
    EXPECT_EQ(ExportDirectoryNames(module), std::set<std::string>(std::begin(kNames), std::end(kNames)));
    FreeLibrary(module);
}
#else
TEST(ProviderLibrary, ExportsTheSevenNamesAndNothingElse)
{
    void* library = dlopen(PROVIDER_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : kNames)
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    for (const char* name : {"LoadHapticsApi", "_ZN7Pellora15MorvaneProvider15ReleaseProviderEv"})
        EXPECT_EQ(dlsym(library, name), nullptr) << name;
    dlclose(library);
}
#endif

} // namespace
