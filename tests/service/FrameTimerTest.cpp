// The frame loop: the frame maths, and what one frame calls in which order.
#include "ProgramFakes.h"
#include "service/FrameTimer.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

// FrameSleepMs takes the spent time in whole milliseconds, rounded down, away from the period and
// stops at 0. For example, 999 µs counts as 0 ms and gives 30, while 10900 µs counts as 10 ms and
// gives 20. An overrun such as 35000 µs gives 0 and is not carried into later frames. The largest
// value shows there is no overflow.
TEST(FrameMaths, SleepIsTheRestOfThePeriodInWholeMillisecondsWithoutCatchUp)
{
    struct Case {
        std::int32_t spentUs;
        std::int32_t sleepMs;
    };
    const Case cases[] = {{0, 30}, {999, 30}, {1000, 29}, {10900, 20}, {29999, 1},
                          {30000, 0}, {35000, 0}, {2000000000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Vornel::FrameSleepMs(30, c.spentUs), c.sleepMs) << c.spentUs;
}

TEST(FrameMaths, EngineTimeCountsWholeMicroseconds)
{
    const Vornel::SteadyTime start{};
    EXPECT_DOUBLE_EQ(Vornel::EngineSeconds(start, start), 0.0);
    // Nanoseconds are cut to whole microseconds, so 1999 ns counts as 1 µs.
    EXPECT_DOUBLE_EQ(Vornel::EngineSeconds(start, start + nanoseconds(1999)), 0.000001);
    EXPECT_DOUBLE_EQ(Vornel::EngineSeconds(start, start + milliseconds(2500)), 2.5);
}

TEST(FrameTimer, EachFramePlaysTheQueueComputesAndRendersAtOneTime)
{
    ProgramFakes::Reset();
    Vornel::FrameTimer timer;
    // The time base is 5 s in the past, so every engine time passed to a frame is at least 5.
    const auto start = steady_clock::now() - seconds(5); // the time base was taken earlier
    timer.Init(start, 30);
    timer.Start();
    // Nine calls means at least three full frames.
    ASSERT_TRUE(ProgramFakes::WaitFor([] { return ProgramFakes::FrameCalls().size() >= 9; }));
    timer.Stop();
    timer.Stop(); // a second stop does nothing
    EXPECT_FALSE(timer.IsRunning());

    const std::vector<ProgramFakes::FrameCall> calls = ProgramFakes::FrameCalls();
    // The loop is stopped mid-run, but the calls still come in complete q, c, r triplets.
    ASSERT_EQ(calls.size() % 3, 0u) << "a stopped loop finishes its frame";
    double previous = 0.0;
    for (std::size_t i = 0; i < calls.size(); i += 3) {
        EXPECT_EQ(calls[i].what, 'q');
        EXPECT_EQ(calls[i + 1].what, 'c');
        EXPECT_EQ(calls[i + 2].what, 'r');
        // The queue playback's own lock is not checked here: the real PlayPendingEvents takes the
        // mutex itself, which a stand-in cannot show.
        for (std::size_t j = i + 1; j < i + 3; ++j)
            EXPECT_TRUE(calls[j].locked) << calls[j].what << ": the engine and the provider only under their mutex";
        EXPECT_EQ(calls[i].t, calls[i + 1].t) << "the queue and the engine see the same engine time";
        EXPECT_GE(calls[i].t, 5.0) << "engine time counts from the time base";
        if (i > 0) {
            EXPECT_GE(calls[i].t - previous, 0.029) << "frames are at least one period apart";
        }
        previous = calls[i].t;
    }
    EXPECT_EQ(timer.GetFrameTime(), 30);
}

// Without Init, none of Start, Loop or Stop runs a frame.
TEST(FrameTimer, DoesNothingBeforeInit)
{
    ProgramFakes::Reset();
    Vornel::FrameTimer timer;
    timer.Start();
    timer.Loop();
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_TRUE(ProgramFakes::FrameCalls().empty());
}

} // namespace
