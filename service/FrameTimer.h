#pragma once
// The frame loop: every frame plays the queued material ids, lets the engine compute the frame at
// the engine time and has the provider send it, then sleeps the rest of the period in whole
// milliseconds. Work beyond the period is not caught up: the period only ever grows.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace Vornel {

using SteadyTime = std::chrono::steady_clock::time_point;

// Engine time of a frame: seconds since start, counted in whole microseconds.
double EngineSeconds(SteadyTime start, SteadyTime frameStart);

// Milliseconds to sleep after a frame whose work took spentUs: max(0, period - spentUs / 1000).
std::int32_t FrameSleepMs(std::int32_t frameTimeMs, std::int32_t spentUs);

class FrameTimer {
public:
    FrameTimer() = default;
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;
    ~FrameTimer();

    void Init(SteadyTime startTime, std::int32_t frameTimeMs);
    // Starts the frame thread (above normal priority) when initialised and not running.
    void Start();
    // Clears the running flag; the caller that cleared it waits for the frame thread (at most the
    // rest of the frame). Any thread, any number of times.
    void Stop();
    // The frame thread's body.
    void Loop();

    const std::int32_t& GetFrameTime() const { return m_frameTimeMs; }
    bool IsRunning() const { return m_running.load(); }

private:
    bool m_initialized = false;
    std::atomic<bool> m_running{false};
    std::int32_t m_frameTimeMs = 0;
    SteadyTime m_startTime{};
    std::thread m_thread;
};

} // namespace Vornel
