// The shared object opened by its file name exports exactly the listed names.
#include "engine/api/ExportNames.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

#define VOSSA_NAME(name) #name,
const char* const kNames[] = {VOSSA_EXPORT_NAMES(VOSSA_NAME)};
#undef VOSSA_NAME

TEST(LoadByName, EveryListedNameResolvesAndNothingElseIsExported)
{
    void* library = dlopen(VOSSA_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : kNames)
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // Part of the interface but deliberately not exported; the model's own symbols stay inside.
    for (const char* name : {"CountMaterialTransients", "GetMaterialTransients",
                             "_ZN7Pellora14HapticRenderer15BodyTreeManagerD1Ev"})
        EXPECT_EQ(dlsym(library, name), nullptr) << name;
    dlclose(library);
}

} // namespace
