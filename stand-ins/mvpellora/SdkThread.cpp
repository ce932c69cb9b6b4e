#include "SdkThread.h"

namespace MvSim {

void SdkThread::Schedule(Clock::time_point when, std::function<void()> task)
{
    std::thread finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.emplace(when, std::move(task));
        if (!m_running) {
            // A thread that went idle has left Run (or is about to, holding nothing).
            finished = std::move(m_thread);
            m_running = true;
            m_thread = std::thread([this] { Run(); });
        }
    }
    m_wake.notify_all();
    if (finished.joinable())
        finished.join();
}

void SdkThread::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tasks.clear();
        m_running = false;
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

void SdkThread::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::thread::id self = std::this_thread::get_id();
    // Leaves once stopped, once idle, or once a later thread replaced this one.
    while (m_running && m_thread.get_id() == self) {
        if (m_tasks.empty()) {
            m_running = false;
            return;
        }
        const auto first = m_tasks.begin();
        // A copy: the task may be dropped while this thread waits.
        const Clock::time_point due = first->first;
        if (Clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        std::function<void()> task = std::move(first->second);
        m_tasks.erase(first);
        lock.unlock();
        task();
        lock.lock();
    }
}

} // namespace MvSim
