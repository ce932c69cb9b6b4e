/*
 * Finds a built-in description by exact, case-sensitive name in the embedded table, or returns
 * null when no name matches.
 */
#include "DefaultDevices.h"

#include <cstring>

namespace MvSim {

const char* FindBuiltinDescription(const char* name)
{
    for (std::size_t i = 0; i < kBuiltinDeviceCount; ++i)
        if (std::strcmp(kBuiltinDevices[i].name, name) == 0)
            return kBuiltinDevices[i].description;
    return nullptr;
}

} // namespace MvSim
