#pragma once
// The producer's side of the command ring, as the lighting SDK's side does it: write the slot at
// the write index, then advance the index modulo 50 (the caller then pulses the event). Shared by
// the ring producer program and the listener's tests.
#include "service/CommandRing.h"

#include <cstdint>
#include <string>

namespace RingProducer {

// How a text goes into its slot.
enum class SlotEnd {
    Nul,  // at most 259 units and a NUL, as a well-behaved producer writes
    Fill, // the text repeated over all 260 units, no NUL anywhere
};

void WriteSlot(Vornel::CommandRing& ring, std::uint32_t slot, const std::u16string& text, SlotEnd end);

// Writes text at the write index (taken modulo 50), then advances the index; the slot written.
std::uint32_t Push(Vornel::CommandRing& ring, const std::u16string& text, SlotEnd end = SlotEnd::Nul);

// Sets the write index to any value, in range or not.
void SetRawWriteIndex(Vornel::CommandRing& ring, std::uint32_t index);

} // namespace RingProducer
