#pragma once
// The simulated SDK's own thread: runs scheduled tasks at their times, one after another, the way
// a real SDK reports devices from a thread of its own. The thread lives only while tasks wait.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace MvSim {

class SdkThread {
public:
    using Clock = std::chrono::steady_clock;

    SdkThread() = default;
    ~SdkThread() { Stop(); }
    SdkThread(const SdkThread&) = delete;
    SdkThread& operator=(const SdkThread&) = delete;

    // Runs task on the thread at `when`; tasks due at the same time run in the order scheduled.
    void Schedule(Clock::time_point when, std::function<void()> task);
    // Drops the tasks not yet started and waits for the running one; idempotent. Called from a
    // task itself, it lets the thread finish on its own.
    void Stop();

private:
    void Run();

    std::mutex m_mutex; // guards everything below; never held while a task runs
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, std::function<void()>> m_tasks;
    bool m_running = false; // the thread takes tasks; cleared by the thread when idle or by Stop
    std::thread m_thread;
};

} // namespace MvSim
