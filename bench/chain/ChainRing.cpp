/*
 * Opens a running backend's shared command ring and its event by name, then pushes commands
 * stamped with the system time. Open has to succeed before Ring or Send is used, because both
 * dereference the mapped view. The destructor releases only what Open managed to acquire.
 */
#include "ChainRing.h"

#include "RingWriter.h"

#include <thread>

namespace Chain {

long long SystemMicroseconds()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    // A FILETIME counts 100 ns ticks since 1601; dividing by 10 gives microseconds, and
    // subtracting 11644473600 seconds' worth of them moves the epoch to 1970.
    const long long ticks = (static_cast<long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return ticks / 10 - 11644473600000000LL;
}

ChainRing::~ChainRing()
{
    if (m_ring != nullptr)
        UnmapViewOfFile(m_ring);
    if (m_event != nullptr)
        CloseHandle(m_event);
    if (m_mapping != nullptr)
        CloseHandle(m_mapping);
}

bool ChainRing::Open(std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Polls every 20 ms. The event wait below shares this deadline rather than starting a new one.
    while ((m_mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, Vornel::kRingMappingName)) == nullptr) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_ring = static_cast<Vornel::CommandRing*>(
        MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(Vornel::CommandRing)));
    // The listener makes its event right after the ring.
    while ((m_event = OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, Vornel::kRingEventName)) == nullptr) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return m_ring != nullptr;
}

long long ChainRing::Send(const std::string& text)
{
    // The time is taken before the push, so it marks the start of the write, not its end.
    const long long at = SystemMicroseconds();
    RingProducer::Push(*m_ring, std::u16string(text.begin(), text.end()));
    Pulse();
    return at;
}

} // namespace Chain
