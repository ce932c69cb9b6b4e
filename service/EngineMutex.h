#pragma once
// The mutex that serialises every engine and provider call after start-up: a std::mutex that also
// knows which thread holds it, so that a check made on a thread can tell whether that very thread
// is the holder (another thread holding it is not enough).
#include <atomic>
#include <mutex>
#include <thread>

namespace Vornel {

class EngineMutex {
public:
    EngineMutex() = default;
    EngineMutex(const EngineMutex&) = delete;
    EngineMutex& operator=(const EngineMutex&) = delete;

    void lock()
    {
        m_mutex.lock();
        m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    bool try_lock()
    {
        if (!m_mutex.try_lock())
            return false;
        m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        return true;
    }
    void unlock()
    {
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
        m_mutex.unlock();
    }

    // Only the holder ever stores its own id, and clears it before unlocking, so the calling
    // thread reads its own id exactly while it holds the mutex.
    bool HeldByCaller() const { return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
};

} // namespace Vornel
