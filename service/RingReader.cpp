/*
 * Copies each new slot of the shared command ring before looking at it and narrows its 16-bit
 * units to bytes, while RingReader keeps a private read index that trails the ring's write index
 * one slot at a time.
 */
#include "service/RingReader.h"

#include <cstring>

namespace Vornel {

std::string NarrowSlotText(const SlotBytes& slot)
{
    std::string text;
    for (std::size_t unit = 0; unit < kRingSlotUnits; ++unit) {
        const std::uint8_t low = slot[2 * unit];
        const std::uint8_t high = slot[2 * unit + 1];
        // Only a unit whose two bytes are both zero ends the text; a unit with a zero low byte and
        // a non-zero high byte adds a '\0' character.
        if (low == 0 && high == 0)
            break;
        text.push_back(static_cast<char>(low));
    }
    return text;
}

namespace {

bool InRing(std::uint32_t index)
{
    return index < kRingSlotCount;
}

} // namespace

RingReader::RingReader(const CommandRing& ring) : m_ring(ring), m_readIndex(LoadWriteIndex(ring))
{
    // An out-of-range write index at construction would make the first copy read past the slots,
    // so reading starts at slot 0 instead.
    if (!InRing(m_readIndex))
        m_readIndex = 0;
}

std::size_t RingReader::ReadNew(const std::function<void(std::string)>& onText)
{
    std::size_t count = 0;
    // One lap at most: a producer that keeps writing just ahead must not hold the caller here.
    while (count < kRingSlotCount) {
        const std::uint32_t writeIndex = LoadWriteIndex(m_ring);
        if (!InRing(writeIndex) || writeIndex == m_readIndex)
            return count;
        SlotBytes slot{};
        std::memcpy(slot.data(), m_ring.m_slots[m_readIndex], kRingSlotBytes);
        m_readIndex = (m_readIndex + 1) % kRingSlotCount;
        ++count;
        onText(NarrowSlotText(slot));
    }
    return count;
}

} // namespace Vornel
