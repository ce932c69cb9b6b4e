#pragma once
// Text in the system's ANSI code page as UTF-16, of any length.
#include <string>

namespace Vornel {

std::wstring ToWide(const std::string& text);

} // namespace Vornel
