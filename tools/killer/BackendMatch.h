#pragma once
#include <cstddef>

namespace VornelKiller {

// The backend's executable name, matched against a module's base name.
inline constexpr wchar_t kBackendModuleName[] = L"Vornel.exe";

// True when the base name (at most `count` units, ending at the first NUL or after `count`) is
// exactly the backend's name, unit for unit: same length, same case, and no unit outside ASCII
// standing in for one of its letters.
bool IsBackendModuleName(const wchar_t* units, std::size_t count);

} // namespace VornelKiller
