#pragma once
// The command ring shared with the lighting SDK's side: a write index and 50 slots of UTF-16 text
// in one named mapping. The producer writes slot m_writeIndex (text and NUL), then advances the
// index modulo 50, then pulses the event. Everything in it is another process's bytes.
#include <cstddef>
#include <cstdint>

namespace Vornel {

constexpr std::uint32_t kRingSlotCount = 50;
constexpr std::size_t kRingSlotUnits = 260;                      // UTF-16 units, NUL included
constexpr std::size_t kRingSlotBytes = kRingSlotUnits * 2;

// Names of the mapping and of its manual-reset event, in the machine-wide namespace.
constexpr const wchar_t* kRingMappingName = L"Global\\{05C66248-AE93-49C5-AB47-E72BED629602}";
constexpr const wchar_t* kRingEventName = L"Global\\{E17573E6-0D97-40B2-AFC6-00C9AA99F8E0}";

struct CommandRing {
    std::uint32_t m_writeIndex;                              // slot the producer writes next, 0 to 49
    std::uint32_t m_reserved;                                // the producer's; never read here
    char16_t m_slots[kRingSlotCount][kRingSlotUnits];        // little-endian UTF-16, NUL-terminated
};

static_assert(offsetof(CommandRing, m_writeIndex) == 0, "write index at offset 0");
static_assert(offsetof(CommandRing, m_reserved) == 4, "reserved word at offset 4");
static_assert(offsetof(CommandRing, m_slots) == 8, "slot 0 at offset 8");
static_assert(sizeof(CommandRing::m_slots[0]) == 520, "a slot is 520 bytes");
static_assert(sizeof(CommandRing) == 26008, "the mapping is 26,008 bytes");

// The write index as one aligned 32-bit load: the producer publishes a slot by advancing it.
inline std::uint32_t LoadWriteIndex(const CommandRing& ring)
{
    return __atomic_load_n(&ring.m_writeIndex, __ATOMIC_ACQUIRE);
}

inline void StoreWriteIndex(CommandRing& ring, std::uint32_t index)
{
    __atomic_store_n(&ring.m_writeIndex, index, __ATOMIC_RELEASE);
}

} // namespace Vornel
