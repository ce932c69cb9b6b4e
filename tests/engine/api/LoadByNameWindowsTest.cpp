// The DLL loaded by its file name exports exactly the listed names, undecorated.
#include "engine/api/ExportNames.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

namespace {

#define VOSSA_NAME(name) #name,
const char* const kNames[] = {VOSSA_EXPORT_NAMES(VOSSA_NAME)};
#undef VOSSA_NAME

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

TEST(LoadByName, EveryListedNameResolvesAndNothingElseIsExported)
{
    HMODULE module = LoadLibraryA(VOSSA_LIBRARY_FILE);
    ASSERT_NE(module, nullptr) << "cannot load " << VOSSA_LIBRARY_FILE;
    for (const char* name : kNames)
        EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(module, name)), nullptr) << name;
    // Part of the interface but deliberately not exported.
    for (const char* name : {"CountMaterialTransients", "GetMaterialTransients", "DllMain"})
        EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, name)), nullptr) << name;
    EXPECT_EQ(ExportDirectoryNames(module), std::set<std::string>(std::begin(kNames), std::end(kNames)));
    FreeLibrary(module);
}

} // namespace
