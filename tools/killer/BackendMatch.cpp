#include "BackendMatch.h"

namespace VornelKiller {

bool IsBackendModuleName(const wchar_t* units, std::size_t count)
{
    if (units == nullptr)
        return false;
    constexpr std::size_t length = sizeof(kBackendModuleName) / sizeof(kBackendModuleName[0]) - 1;
    if (count < length)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (units[i] != kBackendModuleName[i])
            return false;
    // A longer name that merely begins with the backend's is another program.
    return count == length || units[length] == L'\0';
}

} // namespace VornelKiller
