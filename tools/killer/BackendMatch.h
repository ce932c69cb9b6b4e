#pragma once
#include <cstddef>
#include <string>

namespace VornelKiller {

// The backend's executable name, matched case-sensitively against a module's base name.
inline constexpr const char* kBackendModuleName = "Vornel.exe";

// Keeps the low byte of each UTF-16 unit, stopping at the first NUL or after `count` units.
std::string NarrowModuleName(const wchar_t* units, std::size_t count);

// True when the narrowed base name is exactly the backend's name.
bool IsBackendModuleName(const wchar_t* units, std::size_t count);

} // namespace VornelKiller
