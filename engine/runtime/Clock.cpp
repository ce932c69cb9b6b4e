/*
 * Keeps the wall clock behind one replaceable function pointer, which Now converts into a time
 * point and SetSource swaps.
 */
#include "engine/runtime/Clock.h"

namespace Pellora { namespace HapticRenderer {

namespace {
// This pointer is shared by every caller, and it starts on the system clock so Now works before
// any SetSource call.
Clock::Source g_source = &Clock::SystemMicroseconds;
}

std::int64_t Clock::SystemMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Clock::TimePoint Clock::Now()
{
    return TimePoint(std::chrono::microseconds(g_source()));
}

Clock::Source Clock::SetSource(Source source)
{
    const Source previous = g_source;
    g_source = source ? source : &Clock::SystemMicroseconds;
    return previous;
}

}} // namespace Pellora::HapticRenderer
