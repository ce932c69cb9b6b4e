#pragma once
// The one place where the runtime reads the wall clock. Production reads the system clock; tests
// install a source of their own so that reference and start times are deterministic.
#include <chrono>
#include <cstdint>

namespace Pellora { namespace HapticRenderer {

class Clock {
public:
    // Wall-clock time points at microsecond resolution, counted from the system clock's epoch.
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;
    // Microseconds since the system clock's epoch.
    using Source = std::int64_t (*)();

    static TimePoint Now();

    // Installs a source (nullptr restores the system clock) and returns the previous one.
    static Source SetSource(Source source);

    static std::int64_t SystemMicroseconds();

    // Whole microseconds from one time point to another (negative when `to` lies before `from`).
    static std::int64_t MicrosecondsBetween(TimePoint from, TimePoint to)
    {
        return (to - from).count();
    }
};

}} // namespace Pellora::HapticRenderer
