#pragma once
// A producer gone wrong: random bytes, random write indices (out of range included), slots without
// NUL, bursts of more than the ring holds, writes without pulse, and well-formed commands with
// random arguments, for as many slot writes as asked.
#include "service/CommandRing.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Chain {

struct StormCounts {
    std::size_t slots = 0;
    std::size_t pulses = 0;
    std::size_t indexJumps = 0;
    std::size_t outOfRange = 0;
    std::size_t bursts = 0;
};

// pulse signals the ring's event; pause, called after every pauseEvery slots, lets the listener
// read part of the storm rather than only its end.
struct StormHooks {
    std::function<void()> pulse;
    std::function<void()> pause;
    std::size_t pauseEvery = 25;
};

StormCounts RingStorm(Vornel::CommandRing& ring, std::size_t slots, std::uint32_t seed, const StormHooks& hooks);

} // namespace Chain
