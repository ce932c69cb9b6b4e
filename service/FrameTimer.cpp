/*
 * Runs the periodic frame thread. Init records the time origin and the period, Start runs Loop on
 * its own thread, and Stop clears the running flag and joins. Each pass passes the engine seconds
 * to the queued plays, the engine compute and the provider render, then sleeps what is left of the
 * period. Init must come before Start, and the destructor calls Stop.
 */
#include "service/FrameTimer.h"

#include "service/EngineCalls.h"
#include "service/PendingEvents.h"
#include "service/ProviderCalls.h"
#include "service/ThreadPriority.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace Vornel {

double EngineSeconds(SteadyTime start, SteadyTime frameStart)
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(frameStart - start).count();
    return static_cast<double>(us) / 1000000.0;
}

std::int32_t FrameSleepMs(std::int32_t frameTimeMs, std::int32_t spentUs)
{
    // Work is counted in whole milliseconds: with a 16 ms period, 3999 us gives 16 - 3 = 13 ms;
    // 20000 us gives -4, so 0.
    return std::max<std::int32_t>(0, frameTimeMs - spentUs / 1000);
}

FrameTimer::~FrameTimer()
{
    Stop();
}

void FrameTimer::Init(SteadyTime startTime, std::int32_t frameTimeMs)
{
    m_startTime = startTime;
    m_frameTimeMs = frameTimeMs;
    m_running = false;
    m_initialized = true;
}

void FrameTimer::Start()
{
    if (!m_initialized || m_running.load())
        return;
    m_running = true;
    // The flag is set before the thread exists, so Loop does not see false and exit at once.
    m_thread = std::thread(&FrameTimer::Loop, this);
    RaiseToAboveNormal(m_thread);
}

void FrameTimer::Stop()
{
    // Only the caller whose exchange saw true goes on to join; later callers return.
    if (!m_initialized || !m_running.exchange(false))
        return;
    if (m_thread.joinable())
        m_thread.join();
}

void FrameTimer::Loop()
{
    if (!m_initialized)
        return;
    using namespace std::chrono;
    while (m_running.load()) {
        const SteadyTime frameStart = steady_clock::now();
        const double t = EngineSeconds(m_startTime, frameStart);
        PlayPendingEvents(t);
        {
            std::lock_guard<EngineMutex> lock(pendingEventsMutex);
            Engine().ComputeAllEvents(t);
        }
        {
            // The mutex is released between compute and render, so other threads can take it in
            // between.
            std::lock_guard<EngineMutex> lock(pendingEventsMutex);
            Provider().RenderHaptics();
        }
        const auto spent = duration_cast<microseconds>(steady_clock::now() - frameStart).count();
        // Clamped before narrowing, so a very long frame cannot wrap to a negative count.
        const auto spentUs = static_cast<std::int32_t>(
            std::min<long long>(spent, std::numeric_limits<std::int32_t>::max()));
        std::this_thread::sleep_for(milliseconds(FrameSleepMs(m_frameTimeMs, spentUs)));
    }
}

} // namespace Vornel
