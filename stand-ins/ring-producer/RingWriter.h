#pragma once
// The producer's side of the command ring, as the lighting SDK's side does it: write the slot at
// the write index, then advance the index modulo 50 (the caller then pulses the event). Shared by
// the ring producer program and the listener's tests.
#include "service/CommandRing.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// While writing holds, pushes "play;0", "play;1", ... (counted in written), each followed by pulse,
// never more than 49 ahead of read, the count the reader has taken: a producer that stays just
// ahead of a slowed reader without ever lapping it.
void KeepAhead(Vornel::CommandRing& ring, const std::atomic<bool>& writing, std::atomic<std::size_t>& written,
               const std::atomic<std::size_t>& read, const std::function<void()>& pulse);

} // namespace RingProducer
