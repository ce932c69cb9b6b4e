#pragma once
// Reading the command ring: each new slot is copied out first and only the copy is looked at, so a
// producer writing at the same moment cannot change what was checked.
#include "service/CommandRing.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace Vornel {

using SlotBytes = std::array<std::uint8_t, kRingSlotBytes>;

// The text of a copied slot narrowed to 8 bits: the low byte of each unit, up to the first NUL or
// the end of the slot's 260 units (a slot without NUL is cut there).
std::string NarrowSlotText(const SlotBytes& slot);

// The listener's read index over one ring. It starts at the ring's write index and follows it.
class RingReader {
public:
    explicit RingReader(const CommandRing& ring);

    // Hands the text of every slot from the read index up to (not including) the write index to
    // onText, in ring order, and returns how many: at most one lap (50), the rest left for the
    // next call. A write index outside 0 to 49 reads nothing until it is back in range; nothing
    // outside the ring is ever read.
    std::size_t ReadNew(const std::function<void(std::string)>& onText);

    std::uint32_t ReadIndex() const { return m_readIndex; }

private:
    const CommandRing& m_ring;
    std::uint32_t m_readIndex;
};

} // namespace Vornel
