// The built plug-in, loaded by its file name: every listed export resolves by its plain name, and
// nothing else is exported.
#include "providers/morvane/ProviderExportNames.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#if defined(_WIN32)
#include "tests/support/ExportDirectory.h"
#else
#include <dlfcn.h>
#endif

namespace {

// Each name in the export list becomes a string literal followed by a comma, so the array holds
// exactly the listed names in list order.
#define PROVIDER_NAME(name) #name,
const char* const kNames[] = {MORVANE_PROVIDER_EXPORT_NAMES(PROVIDER_NAME)};
#undef PROVIDER_NAME

#if defined(_WIN32)
using TestSupport::ExportDirectoryNames;

TEST(ProviderLibrary, ExportsTheSevenNamesAndNothingElse)
{
    HMODULE module = LoadLibraryA(PROVIDER_LIBRARY_FILE);
    ASSERT_NE(module, nullptr) << "cannot load " << PROVIDER_LIBRARY_FILE;
    for (const char* name : kNames)
        EXPECT_NE(reinterpret_cast<void*>(GetProcAddress(module, name)), nullptr) << name;
    // Every export the module's directory names must match the listed set exactly, so an extra
    // export fails here even when all the listed ones resolve.
    EXPECT_EQ(ExportDirectoryNames(module), std::set<std::string>(std::begin(kNames), std::end(kNames)));
    FreeLibrary(module);
}
#else
TEST(ProviderLibrary, ExportsTheSevenNamesAndNothingElse)
{
    // RTLD_NOW binds every symbol at load time, so an unresolved dependency fails this assertion
    // rather than a later call.
    void* library = dlopen(PROVIDER_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : kNames)
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // Without a directory to enumerate, the native check instead requires these two particular
    // names not to resolve.
    for (const char* name : {"LoadHapticsApi", "_ZN7Pellora15MorvaneProvider15ReleaseProviderEv"})
        EXPECT_EQ(dlsym(library, name), nullptr) << name;
    dlclose(library);
}
#endif

} // namespace
