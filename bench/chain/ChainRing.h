#pragma once
// The producer's end of a running backend's command ring, opened in this process so that every
// write can be timed on the system clock that the simulated SDK's capture shares.
#include "service/CommandRing.h"

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace Chain {

// System time in microseconds since 1970 (UTC).
long long SystemMicroseconds();

class ChainRing {
public:
    ChainRing() = default;
    ~ChainRing();
    ChainRing(const ChainRing&) = delete;
    ChainRing& operator=(const ChainRing&) = delete;

    // Opens the backend's ring and event, waiting up to wait for them to exist.
    bool Open(std::chrono::milliseconds wait);
    Vornel::CommandRing& Ring() { return *m_ring; }
    void Pulse() { PulseEvent(m_event); }
    // Writes text at the write index, advances it and pulses; the system time of the write.
    long long Send(const std::string& text);

private:
    HANDLE m_mapping = nullptr;
    HANDLE m_event = nullptr;
    Vornel::CommandRing* m_ring = nullptr;
};

} // namespace Chain
