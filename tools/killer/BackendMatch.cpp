#include "BackendMatch.h"

namespace VornelKiller {

std::string NarrowModuleName(const wchar_t* units, std::size_t count)
{
    std::string narrow;
    if (units == nullptr)
        return narrow;
    for (std::size_t i = 0; i < count && units[i] != 0; ++i)
        narrow.push_back(static_cast<char>(static_cast<unsigned>(units[i]) & 0xFFu));
    return narrow;
}

bool IsBackendModuleName(const wchar_t* units, std::size_t count)
{
    return NarrowModuleName(units, count) == kBackendModuleName;
}

} // namespace VornelKiller
