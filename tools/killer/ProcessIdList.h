#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace VornelKiller {

// Fills `ids` (capacity given in bytes) and reports the bytes written; false on failure.
// Shaped like the system's process enumeration so it can be replaced in tests.
using EnumerateFn = std::function<bool(std::uint32_t* ids, std::uint32_t capacityBytes,
                                       std::uint32_t* bytesReturned)>;

// Asks for the ids of all processes, growing the list until the answer no longer fills it,
// so no process is missed on a busy machine. False when the system gives no list.
bool ReadProcessIds(const EnumerateFn& enumerate, std::vector<std::uint32_t>& ids);

} // namespace VornelKiller
