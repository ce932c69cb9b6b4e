/*
 * Drives a command ring with a seeded random sequence of malformed and well-formed producer
 * actions until the requested number of slot writes is reached, and tallies what it did in
 * StormCounts. The same seed replays the same storm. Pulses go through the hooks. After a pulse,
 * the pause hook runs once for each pauseEvery slots written since the last pause, so a listener
 * gets to read part of the ring in the middle of the storm.
 */
#include "RingStorm.h"

#include "RingWriter.h"

#include <cstring>
#include <random>
#include <string>

namespace Chain {

namespace {

// Next to the plain verbs are an empty one, an upper-case one and one that contains a separator.
const char* const kVerbs[] = {"play", "stop", "load", "unload", "active", "", "PLAY", "play;play"};

std::u16string RandomUnits(std::mt19937& random, std::size_t length, bool ascii)
{
    std::u16string text;
    for (std::size_t i = 0; i < length; ++i) {
        // ASCII mode draws printable characters 32 to 126; otherwise any unit from 1 to 0xFFFF, so
        // a unit is never NUL.
        char16_t unit = static_cast<char16_t>(ascii ? 32 + random() % 95 : 1 + random() % 0xFFFF);
        text.push_back(unit);
    }
    return text;
}

} // namespace

StormCounts RingStorm(Vornel::CommandRing& ring, std::size_t slots, std::uint32_t seed, const StormHooks& hooks)
{
    std::mt19937 random(seed);
    StormCounts counts;
    std::size_t nextPause = hooks.pauseEvery;
    const auto pulse = [&] {
        hooks.pulse();
        // Pauses only happen at pulses, so a long burst can owe several at once: with pauseEvery
        // 25, a pulse at 150 slots after the last pause at 0 runs the pause hook six times.
        while (hooks.pause && counts.slots >= nextPause) {
            hooks.pause();
            nextPause += hooks.pauseEvery;
        }
    };
    const auto maybePulse = [&] {
        if (random() % 2 == 0) {
            pulse();
            ++counts.pulses;
        }
    };
    while (counts.slots < slots) {
        switch (random() % 6) {
        case 0: { // raw random bytes over a whole slot, NUL or not
            const std::uint32_t slot = random() % Vornel::kRingSlotCount;
            // Overwrites the slot directly, 4 bytes at a time, without Push, then sets the write
            // index just past the slot as if the slot had been pushed.
            for (std::size_t i = 0; i < Vornel::kRingSlotBytes; i += 4) {
                const std::uint32_t word = random();
                std::memcpy(reinterpret_cast<std::uint8_t*>(ring.m_slots[slot]) + i, &word, 4);
            }
            RingProducer::SetRawWriteIndex(ring, (slot + 1) % Vornel::kRingSlotCount);
            ++counts.slots;
            maybePulse();
            break;
        }
        case 1: { // a write index anywhere, out of range too
            // One time in four the index is in range; otherwise it is a full 32-bit random value,
            // which outOfRange counts when it is at least kRingSlotCount.
            const std::uint32_t index = random() % 4 == 0 ? random() % Vornel::kRingSlotCount : random();
            RingProducer::SetRawWriteIndex(ring, index);
            ++counts.indexJumps;
            counts.outOfRange += index >= Vornel::kRingSlotCount;
            maybePulse();
            break;
        }
        case 2: { // a burst beyond the ring's 50 slots, one pulse at its end
            // 51 to 150 pushes, always more than the ring's 50 slots, cut short if the slot budget
            // runs out.
            const std::size_t length = 51 + random() % 100;
            for (std::size_t i = 0; i < length && counts.slots < slots; ++i, ++counts.slots)
                RingProducer::Push(ring, RandomUnits(random, random() % 40, true));
            ++counts.bursts;
            pulse();
            ++counts.pulses;
            break;
        }
        case 3: // a slot without NUL
            // 1 to 300 units, ASCII or not by coin flip.
            RingProducer::Push(ring, RandomUnits(random, 1 + random() % 300, random() % 2 == 0),
                               RingProducer::SlotEnd::Fill);
            ++counts.slots;
            maybePulse();
            break;
        default: { // a well-formed command with a random argument, some of any length
            std::string verb = kVerbs[random() % (sizeof kVerbs / sizeof *kVerbs)];
            std::u16string text(verb.begin(), verb.end());
            text += u";";
            // One argument in eight is 259 units long, which the cut below can shorten to fit a
            // slot.
            text += RandomUnits(random, random() % 8 == 0 ? 259 : random() % 24, random() % 4 != 0);
            // Leaves room for one unit, so the text plus a terminator fits in kRingSlotUnits.
            if (text.size() > Vornel::kRingSlotUnits - 1)
                text.resize(Vornel::kRingSlotUnits - 1);
            RingProducer::Push(ring, text);
            ++counts.slots;
            maybePulse();
            break;
        }
        }
    }
    return counts;
}

} // namespace Chain
