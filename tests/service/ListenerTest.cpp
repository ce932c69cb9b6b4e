// The listener thread of the engine object: ring texts printed and executed in ring order, wake-ups
// lost or missing, listen mode, and how it ends.
#include "MemoryChannel.h"
#include "ProgramFakes.h"
#include "service/BackendEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using ProgramFakes::Executed;
using ProgramFakes::WaitFor;
using Strings = std::vector<std::string>;

class ListenerTest : public ::testing::Test {
protected:
    void SetUp() override { ProgramFakes::Reset(); }

    void TearDown() override
    {
        if (engine_) {
            engine_->Stop();
            engine_->Join();
        }
    }

    Vornel::BackendEngine& Start(bool opens = true)
    {
        engine_ = std::make_unique<Vornel::BackendEngine>(ring_->Factory(opens));
        engine_->Init(30);
        engine_->Start();
        // The read index starts at the write index the listener finds: write only after that.
        if (opens) {
            EXPECT_TRUE(WaitFor([&] { return ring_->waits > 0; }));
        }
        return *engine_;
    }

    bool ExecutedCount(std::size_t n)
    {
        return WaitFor([&] { return Executed().size() >= n; });
    }

    std::unique_ptr<MemoryRing> ring_ = std::make_unique<MemoryRing>();
    std::unique_ptr<Vornel::BackendEngine> engine_;
};

TEST_F(ListenerTest, PrintsAndExecutesEachTextOnceInRingOrder)
{
    Start();
    testing::internal::CaptureStdout();
    ring_->Send(u"play;Jump");
    ASSERT_TRUE(ExecutedCount(1));
    RingProducer::Push(ring_->ring, u"load;G");
    RingProducer::Push(ring_->ring, u"active;G");
    RingProducer::Push(ring_->ring, u"play;\u20AC");
    ring_->Pulse();
    ASSERT_TRUE(ExecutedCount(4));
    ring_->Pulse(); // nothing new: nothing read
    engine_->Stop();
    engine_->Join();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Executed(), (Strings{"play;Jump", "load;G", "active;G", "play;\xAC"}));
    EXPECT_EQ(out, "Command Received : \"play;Jump\"\nCommand Received : \"load;G\"\n"
                   "Command Received : \"active;G\"\nCommand Received : \"play;\xAC\"\n");
}

TEST_F(ListenerTest, IndexWrapsFrom49To0)
{
    RingProducer::SetRawWriteIndex(ring_->ring, 48);
    Start();
    for (const char16_t* text : {u"play;48", u"play;49", u"play;0", u"play;1"})
        ring_->Send(text);
    ASSERT_TRUE(ExecutedCount(4));
    EXPECT_EQ(Executed(), (Strings{"play;48", "play;49", "play;0", "play;1"}));
}

// A pulse that comes while a command runs (a "load" reads files) wakes nobody; the commands
// written then must not wait for a pulse that may never come.
TEST_F(ListenerTest, CommandsWhosePulseWasLostAreReadAfterATimeOut)
{
    std::atomic<bool> release{false};
    std::atomic<bool> blocked{false};
    ProgramFakes::SetBeforeExecute([&](const std::string& text) {
        if (text == "load;Slow") {
            blocked = true;
            while (!release)
                std::this_thread::yield();
        }
    });
    Start();
    ring_->Send(u"load;Slow");
    ASSERT_TRUE(WaitFor([&] { return blocked.load(); }));
    ring_->Send(u"play;Jump"); // pulsed while the listener executes: lost
    release = true;
    ASSERT_TRUE(ExecutedCount(2));
    EXPECT_EQ(Executed(), (Strings{"load;Slow", "play;Jump"}));

    RingProducer::Push(ring_->ring, u"play;NoPulse"); // never pulsed at all
    ASSERT_TRUE(ExecutedCount(3));
}

// A producer that keeps writing just ahead of the listener must not keep it from stopping: it
// reads at most one lap of the ring before looking at the running flag again.
TEST_F(ListenerTest, StopsWhileAProducerNeverStopsWriting)
{
    std::atomic<std::size_t> copied{0};
    ProgramFakes::SetBeforeExecute([&](const std::string&) {
        ++copied;
        // A slow console or a full pipe: the producer always stays ahead.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    Start();
    testing::internal::CaptureStdout(); // thousands of received lines
    std::atomic<bool> producing{true};
    std::atomic<std::size_t> written{0};
    std::thread producer(
        [&] { RingProducer::KeepAhead(ring_->ring, producing, written, copied, [&] { ring_->Pulse(); }); });
    ASSERT_TRUE(ExecutedCount(500));

    const auto stopStart = std::chrono::steady_clock::now();
    std::atomic<bool> joined{false};
    std::thread stopper([&] {
        engine_->Stop();
        engine_->Join();
        joined = true;
    });
    // A hang check, not a timing goal: the listener ends although the producer goes on (if it
    // does not, stopping the producer below lets the test end). Room for up to 50 slowed commands
    // and the frame loop's end on a loaded machine.
    const bool stopped = WaitFor([&] { return joined.load(); }, std::chrono::seconds(5));
    const auto stopTook = std::chrono::steady_clock::now() - stopStart;
    producing = false;
    producer.join();
    stopper.join();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(stopped) << "stop took "
                         << std::chrono::duration_cast<std::chrono::milliseconds>(stopTook).count() << " ms";

    const Strings seen = Executed();
    ASSERT_LE(seen.size(), written.load());
    for (std::size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], "play;" + std::to_string(i)) << "every command once, in the order written";
}

TEST_F(ListenerTest, ListenModeRecordsDistinctIdsAndGamesAndExecutesNothing)
{
    Vornel::BackendEngine& engine = Start();
    engine.StartRecording();
    for (const char16_t* text : {u"play;A", u"stop;A", u"play;B", u"load;G", u"active;G", u"stop", u"play;",
                                 u"unload;H", u"Play;C"})
        RingProducer::Push(ring_->ring, text);
    ring_->Pulse();
    ASSERT_TRUE(WaitFor([&] { return engine.RecordedGames().size() == 2; }));
    EXPECT_EQ(engine.RecordedEvents(), (Strings{"A", "B"}));
    EXPECT_EQ(engine.RecordedGames(), (Strings{"G", "H"}));
    EXPECT_TRUE(Executed().empty());

    engine.StopRecording();
    EXPECT_TRUE(engine.RecordedEvents().empty());
    ring_->Send(u"play;A");
    ASSERT_TRUE(ExecutedCount(1));
    EXPECT_TRUE(engine.RecordedEvents().empty());
}

TEST_F(ListenerTest, StopEndsTheListenerAndTheFrameLoop)
{
    Vornel::BackendEngine& engine = Start();
    ASSERT_TRUE(WaitFor([] { return !ProgramFakes::FrameCalls().empty(); }));
    engine.Stop();
    engine.Join();
    EXPECT_FALSE(engine.Frames().IsRunning());
    const std::size_t frames = ProgramFakes::FrameCalls().size();
    ring_->Send(u"play;Late");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(Executed().empty());
    EXPECT_EQ(ProgramFakes::FrameCalls().size(), frames);
    engine.Stop(); // again: nothing
    engine.Join();
}

TEST_F(ListenerTest, ListenerEndingOnItsOwnStopsTheFrameLoopButNotTheEngineObject)
{
    for (const bool opens : {false, true}) {
        ring_->failWaits = opens; // opens but its first wait fails, or cannot open at all
        Vornel::BackendEngine& engine = Start(opens);
        engine.Join();
        EXPECT_FALSE(engine.Frames().IsRunning()) << opens;
        EXPECT_TRUE(engine.IsRunning()) << "only the pilot's stop clears it";
        engine.Stop();
        engine.Join();
        engine_.reset();
    }
}

} // namespace
