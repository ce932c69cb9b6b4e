/*
 * Writes command texts into the shared command ring's slots, advances its write index, and paces a
 * producer for tests. Push reads the index, writes the slot through WriteSlot, then stores the
 * next index. KeepAhead repeats Push for as long as its count stays less than 49 ahead of the
 * reader's.
 */
#include "RingWriter.h"

#include <algorithm>
#include <thread>

namespace RingProducer {

using Vornel::kRingSlotCount;
using Vornel::kRingSlotUnits;

void WriteSlot(Vornel::CommandRing& ring, std::uint32_t slot, const std::u16string& text, SlotEnd end)
{
    char16_t* units = ring.m_slots[slot % kRingSlotCount];
    if (end == SlotEnd::Fill) {
        for (std::size_t i = 0; i < kRingSlotUnits; ++i)
            units[i] = text.empty() ? u'x' : text[i % text.size()];
        return;
    }
    // One unit is kept for the NUL, so a 300-unit text keeps its first 259 units.
    const std::size_t length = std::min(text.size(), kRingSlotUnits - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), units);
    units[length] = u'\0';
}

std::uint32_t Push(Vornel::CommandRing& ring, const std::u16string& text, SlotEnd end)
{
    // The index is reduced first, so an index set out of range by SetRawWriteIndex still lands in
    // a slot: 53 writes slot 3 and then stores 4.
    const std::uint32_t slot = Vornel::LoadWriteIndex(ring) % kRingSlotCount;
    WriteSlot(ring, slot, text, end);
    Vornel::StoreWriteIndex(ring, (slot + 1) % kRingSlotCount);
    return slot;
}

void SetRawWriteIndex(Vornel::CommandRing& ring, std::uint32_t index)
{
    Vornel::StoreWriteIndex(ring, index);
}

void KeepAhead(Vornel::CommandRing& ring, const std::atomic<bool>& writing, std::atomic<std::size_t>& written,
               const std::atomic<std::size_t>& read, const std::function<void()>& pulse)
{
    while (writing) {
        if (written - read < kRingSlotCount - 1) {
            const std::string text = "play;" + std::to_string(written.load());
            Push(ring, std::u16string(text.begin(), text.end()));
            ++written;
            pulse();
        } else {
            std::this_thread::yield();
        }
    }
}

} // namespace RingProducer
