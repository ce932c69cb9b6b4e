#include "ProcessIdList.h"

namespace VornelKiller {

namespace {
constexpr std::size_t kInitialCount = 1024;
// A ceiling far above any real process count, so a misbehaving answer cannot grow us forever.
constexpr std::size_t kMaximumCount = std::size_t{1} << 22;
}

bool ReadProcessIds(const EnumerateFn& enumerate, std::vector<std::uint32_t>& ids)
{
    ids.clear();
    for (std::size_t count = kInitialCount;; count *= 2) {
        std::vector<std::uint32_t> buffer(count, 0);
        const auto capacity = static_cast<std::uint32_t>(count * sizeof(std::uint32_t));
        std::uint32_t returned = 0;
        if (!enumerate(buffer.data(), capacity, &returned))
            return false;
        if (returned > capacity)
            returned = capacity;
        // A full list may have been cut short: ask again with more room.
        if (returned < capacity || count >= kMaximumCount) {
            buffer.resize(returned / sizeof(std::uint32_t));
            ids = std::move(buffer);
            return true;
        }
    }
}

} // namespace VornelKiller
