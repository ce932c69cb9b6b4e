// The DLL loaded by its file name exports exactly the listed names, undecorated.
#include "engine/api/ExportNames.h"
#include "tests/support/ExportDirectory.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

namespace {

#define VOSSA_NAME(name) #name,
const char* const kNames[] = {VOSSA_EXPORT_NAMES(VOSSA_NAME)};
#undef VOSSA_NAME

using TestSupport::ExportDirectoryNames;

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
