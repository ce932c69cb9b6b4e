#include "service/ToWide.h"

#include <windows.h>

#include <climits>

namespace Vornel {

std::wstring ToWide(const std::string& text)
{
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX))
        return std::wstring();
    const int length = static_cast<int>(text.size());
    // The size is asked first, so no text is ever cut to a fixed buffer.
    const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (units <= 0)
        return std::wstring();
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), units) != units)
        return std::wstring();
    return wide;
}

} // namespace Vornel
