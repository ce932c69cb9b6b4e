// The engine mutex's own check, which the tests' recorded engine and provider calls rely on.
#include "EngineMutexHeld.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

namespace {

TEST(EngineMutex, HeldOnlyByTheThreadThatLockedIt)
{
    EXPECT_FALSE(ServiceTests::EngineMutexHeld());
    {
        std::lock_guard<Vornel::EngineMutex> lock(Vornel::pendingEventsMutex);
        EXPECT_TRUE(ServiceTests::EngineMutexHeld());
    }
    EXPECT_FALSE(ServiceTests::EngineMutexHeld());

    // Another thread holding it is not the caller holding it.
    std::promise<void> locked;
    std::promise<void> release;
    std::thread other([&] {
        std::lock_guard<Vornel::EngineMutex> lock(Vornel::pendingEventsMutex);
        locked.set_value();
        release.get_future().wait();
    });
    locked.get_future().wait();
    EXPECT_FALSE(Vornel::pendingEventsMutex.try_lock()) << "the other thread holds it";
    EXPECT_FALSE(ServiceTests::EngineMutexHeld());
    release.set_value();
    other.join();

    ASSERT_TRUE(Vornel::pendingEventsMutex.try_lock());
    EXPECT_TRUE(ServiceTests::EngineMutexHeld());
    Vornel::pendingEventsMutex.unlock();
}

} // namespace
