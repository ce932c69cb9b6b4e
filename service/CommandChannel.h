#pragma once
// Where the listener's commands come from: the shared ring with its wake-up event. The program's
// channel is the named mapping and event (SharedMemoryChannel); tests use one in memory.
#include "service/CommandRing.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Vornel {

class CommandChannel {
public:
    enum class Wake { Signalled, TimedOut, Failed };

    virtual ~CommandChannel() = default;
    // Creates or opens the ring (zeroed) and its event, printing what the user must know; false
    // when the listener cannot run.
    virtual bool Open() = 0;
    // Waits for the producer's pulse, at most timeoutMs.
    virtual Wake Wait(std::uint32_t timeoutMs) = 0;
    // The ring, valid after a successful Open.
    virtual const CommandRing& Ring() = 0;
};

using CommandChannelFactory = std::function<std::unique_ptr<CommandChannel>()>;

} // namespace Vornel
