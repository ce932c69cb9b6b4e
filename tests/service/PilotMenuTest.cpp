// The pilot menu: replies, invalid input, end of input, listen mode and "kill this app".
#include "MemoryChannel.h"
#include "PilotConsole.h"
#include "ProgramFakes.h"
#include "service/BackendEngine.h"
#include "service/DebugLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Printed before each read of a command id, so the expected outputs below are built by joining it
// with the other texts in the order the menu prints them.
const std::string kMenu = "\n******************************************\n Vornel pilot\n"
                          "******************************************\n\n"
                          " available commands : \n"
                          "0 - Generate haptic folder example\n"
                          "1 - Listen to incoming commands (Haptics not playing while listening)\n"
                          "2 - Generate haptic folder from previously listened commands\n"
                          "3 - kill this app\n"
                          " Please enter a command id : \n";
// Printed for each reply the menu does not accept, just before the menu is shown again.
const std::string kInvalid = " Invalid command number. \n\n";
const std::string kListening = "******************************************\nHaptic Listening\n"
                               "******************************************\n\n"
                               "Listener process started recoding the incoming events.\n";
// Printed when the input runs out; the tests count it to show the menu reports the end once
// instead of looping on it.
const std::string kClosed =
    "Standard input closed: the pilot menu stops reading; the backend keeps running until it is ended.\n";

// Counts occurrences, overlapping ones included, because the next search starts one character
// after the last hit: Count("aaa", "aa") finds offsets 0 and 1 and gives 2.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// ring_ is declared before engine_, so it is built first and can hand engine_ its factory; members
// are destroyed in reverse order, so engine_ goes before the ring it uses.
class PilotMenuTest : public ::testing::Test {
protected:
    void SetUp() override { ProgramFakes::Reset(); }

    std::unique_ptr<MemoryRing> ring_ = std::make_unique<MemoryRing>();
    Vornel::BackendEngine engine_{ring_->Factory()};
};

TEST_F(PilotMenuTest, InvalidRepliesShowTheMenuAgainAndKillEndsTheThreads)
{
    engine_.Init(30);
    engine_.Start();
    PilotConsole console("7\n-1\nabc def\n3\n");
    Vornel::DebugLoop pilot(console.in, console.out);
    pilot.Init(&engine_);
    pilot.Start();
    pilot.Join();
    EXPECT_EQ(console.Output(), kMenu + kInvalid + kMenu + kInvalid + kMenu + kInvalid + kMenu);
    EXPECT_FALSE(engine_.IsRunning());
    EXPECT_FALSE(engine_.Frames().IsRunning());
    engine_.Stop(); // as main does again afterwards: nothing
    engine_.Join();
}

TEST_F(PilotMenuTest, TwoNumbersOnOneLineRunBothEntries)
{
    // The engine is neither initialised nor started here; the menu still reads 1 twice from one
    // line, printing the listening banner and the menu after each, before 3 ends it.
    PilotConsole console("1 1 3\n");
    Vornel::DebugLoop pilot(console.in, console.out);
    pilot.Init(&engine_);
    pilot.Start();
    pilot.Join();
    EXPECT_EQ(console.Output(), kMenu + kListening + kMenu + kListening + kMenu);
    EXPECT_TRUE(engine_.IsRecording());
}

TEST_F(PilotMenuTest, ListeningAgainClearsWhatWasRecorded)
{
    PilotConsole console("1\n");
    Vornel::DebugLoop pilot(console.in, console.out);
    pilot.Init(&engine_);
    // Listening records the id of a "play" message ("A") but not the "load" message in the events;
    // a second StartListening empties both recorded lists while recording stays on.
    pilot.StartListening();
    engine_.Receive("play;A");
    engine_.Receive("load;G");
    EXPECT_EQ(engine_.RecordedEvents(), std::vector<std::string>{"A"});
    pilot.StartListening();
    EXPECT_TRUE(engine_.RecordedEvents().empty());
    EXPECT_TRUE(engine_.RecordedGames().empty());
    EXPECT_TRUE(engine_.IsRecording());
}

// Nobody can answer any more: the menu must neither spin nor end the program.
TEST_F(PilotMenuTest, EndOfInputStopsReadingOnceAndKeepsTheBackendRunning)
{
    // The same engine_ is initialised and started again each round after the previous round's
    // Stop. "" prints one menu, "1\n" prints a second after listening, and "abc" prints a second
    // after its invalid notice.
    for (const std::string input : {"", "1\n", "abc"}) {
        engine_.Init(30);
        engine_.Start();
        PilotConsole console(input);
        Vornel::DebugLoop pilot(console.in, console.out);
        pilot.Init(&engine_);
        pilot.Start();
        ASSERT_TRUE(ProgramFakes::WaitFor([&] { return Count(console.Output(), kClosed) == 1; })) << input;
        // The pause gives a menu that kept looping after the end of input time to print the notice
        // or the menu again, which the counts below would catch.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(Count(console.Output(), kMenu), input == "abc" ? 2u : 1u + (input == "1\n"));
        EXPECT_TRUE(engine_.IsRunning());
        EXPECT_TRUE(engine_.Frames().IsRunning());

        // Stopping the menu from outside also stops the backend; the end-of-input notice is still
        // counted once afterwards.
        pilot.Stop(); // ended from outside
        pilot.Join();
        EXPECT_FALSE(engine_.IsRunning());
        EXPECT_EQ(Count(console.Output(), kClosed), 1u);
    }
}

} // namespace
