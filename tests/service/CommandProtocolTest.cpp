// Command texts through ExecuteCommand: the verbs, the fields, each handler's codes and the
// engine calls they make, on game tables set up by hand (the profile loader has tests of its own).
#include "ServiceTestSupport.h"

namespace {

using namespace ServiceTests;
using Vornel::CommandData;
using Vornel::HapticCommand;

HapticCommand Entry(int id, std::vector<HapticCommand::Target> targets = {}, int loop = 1)
{
    HapticCommand entry;
    entry.m_hapticEffect = "M" + std::to_string(id);
    entry.m_hmId = id;
    entry.m_loop = loop;
    entry.m_targets = std::move(targets);
    return entry;
}

HapticCommand Interrupts(Strings ids)
{
    HapticCommand entry;
    entry.m_interruptsCommands = std::move(ids);
    return entry;
}

std::string Queue()
{
    std::string text;
    for (auto copy = Vornel::pendingEvents; !copy.empty(); copy.pop())
        text += (text.empty() ? "" : " ") + std::to_string(copy.front());
    return text;
}

std::string Joined(const Strings& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : " | ") + line;
    return text;
}

// Game "G", active: X plays 3 on the right hand (gain 0.5, two loops) and 4 (whose material did
// not load), and interrupts Y; Y plays 5; All interrupts every event, then plays 6; Self
// interrupts itself and plays 7. Game "H", loaded but not active: W plays 8.
void LoadTables()
{
    Vornel::gameTables["G"] = {
        {"X", {Entry(3, {{Target(302, 1), 0.5}}, 2), Entry(-1), Interrupts({"Y"})}},
        {"Y", {Entry(5)}},
        {"All", {Entry(6), Interrupts({""})}},
        {"Self", {Entry(7), Interrupts({"Self"})}},
    };
    Vornel::gameTables["H"] = {{"W", {Entry(8)}}};
    Vornel::activeGame = "G";
}

using Commands = Backend;

TEST_F(Commands, TextsVerbsAndHandlerCodes)
{
    struct Case {
        const char* text;
        int result;
        const char* calls;
        const char* queued;
        const char* active;
    };
    const Case cases[] = {
        {"", -1, "", "", "G"},
        {"Play;X", -3, "", "", "G"},
        {"unknown;X", -3, "", "", "G"},
        {";X", -3, "", "", "G"},
        {"stop", 0, "StopAllEvents", "", "G"},
        {"stop;", 0, "StopAllEvents", "", "G"},
        {"stop;;X", 0, "", "", "G"},
        {"stop;X", 0, "StopEvent 3 | StopEvent -1 | StopEvent -1", "", "G"},
        {"stop;W", 0, "", "", "G"}, // only the active game's commands
        {"play", 1, "", "", "G"},
        {"play;", 1, "", "", "G"},
        {"play;Nope", 0, "", "", "G"},
        {"play;X;extra",
         0,
         "StopEvent 5 | RemoveAllTargets 3 | AddTarget 3 [1 302 1] 1 | SetTargetIntensity 3 [1 302 1] 1 0.5 | "
         "SetEventLoop 3 2",
         "3", "G"},
        {"play;All", 0, "StopAllEvents | RemoveAllTargets 6 | SetEventLoop 6 1", "6", "G"},
        {"play;Self", 0, "StopEvent 7 | StopEvent -1 | RemoveAllTargets 7 | SetEventLoop 7 1", "7", "G"},
        {"active", 1, "", "", "G"},
        {"active;", 1, "", "", "G"}, // nothing after the ';' is no argument
        {"active;Nope", 1, "", "", "G"},
        {"active;H", 0, "", "", "H"},
        {"active;H;G", 0, "", "", "H"},
        {"load", 1, "", "", "G"},
        {"load;", 1, "", "", "G"},
        {"unload", 1, "", "", "G"},
        {"unload;Nope", 1, "", "", "G"},
        {"unload;H", 0, "DeleteHM 8 | ClearEvent 8", "", "G"},
        {"unload;G", 0,
         "DeleteHM 6 | ClearEvent 6 | DeleteHM -1 | DeleteHM 7 | ClearEvent 7 | DeleteHM -1 | DeleteHM 3 | "
         "ClearEvent 3 | DeleteHM -1 | DeleteHM -1 | DeleteHM 5 | ClearEvent 5",
         "", ""},
    };
    for (const Case& c : cases) {
        ResetCommandState();
        LoadTables();
        CallLog log;
        EXPECT_EQ(Vornel::ExecuteCommand(c.text), c.result) << c.text;
        EXPECT_EQ(Joined(log.Calls()), c.calls) << c.text;
        EXPECT_EQ(Queue(), c.queued) << c.text;
        EXPECT_EQ(Vornel::activeGame, c.active) << c.text;
        EXPECT_EQ(Joined(log.Unlocked()), "") << c.text;
    }
}

TEST_F(Commands, VerbTable)
{
    for (const auto& [verb, letter] : std::vector<std::pair<std::string, char>>{
             {"play", 'p'}, {"stop", 's'}, {"load", 'l'}, {"unload", 'u'}, {"active", 'a'}, {"unknown", 'x'},
             {"Play", 'x'}, {"play ", 'x'}, {"", 'x'}})
        EXPECT_EQ(Vornel::CommandTypeFromString(verb), letter) << verb;
}

TEST_F(Commands, WithoutActiveGamePlayAndStopOfAnIdDoNothing)
{
    LoadTables();
    Vornel::activeGame.clear();
    CallLog log;
    EXPECT_EQ(Vornel::ExecuteCommand("play;X"), 0);
    EXPECT_EQ(Vornel::ExecuteCommand("stop;X"), 0);
    EXPECT_TRUE(log.Calls().empty());
    EXPECT_EQ(Queue(), "");
    EXPECT_TRUE(Vornel::GetHapticCommands("X").empty());
    EXPECT_EQ(Vornel::RemoveTargetsFromActiveGame({Target(0, 0)}), -1);
}

TEST_F(Commands, UnloadingTheActiveGameLeavesQueuedIdsAndMakesPlayDoNothing)
{
    LoadTables();
    CallLog log;
    ASSERT_EQ(Vornel::ExecuteCommand("play;Y"), 0);
    ASSERT_EQ(Vornel::ExecuteCommand("unload;G"), 0);
    EXPECT_EQ(Vornel::activeGame, "");
    EXPECT_EQ(Vornel::gameTables.count("G"), 0u);
    EXPECT_EQ(Queue(), "5");
    for (const std::string& call : log.Calls())
        EXPECT_EQ(call.rfind("Stop", 0), std::string::npos) << "unload stops nothing: " << call;
    log.Clear();
    EXPECT_EQ(Vornel::ExecuteCommand("play;Y"), 0);
    EXPECT_TRUE(log.Calls().empty());
    EXPECT_EQ(Queue(), "5");

    // The next frame drops the play of the deleted material instead of leaving the engine an
    // event that never ends; a later material's play goes on as usual.
    Vornel::pendingEvents.push(8);
    EXPECT_TRUE(Vornel::PlayPendingEvents(1.0));
    EXPECT_EQ(log.Calls(), (Strings{"PlayEvent 8 -1 0 0"}));
    EXPECT_EQ(Queue(), "");
}

TEST_F(Commands, AStopBeforeTheNextFrameDoesNotCancelTheQueuedPlay)
{
    LoadTables();
    CallLog log;
    ASSERT_EQ(Vornel::ExecuteCommand("play;Y"), 0);
    ASSERT_EQ(Vornel::ExecuteCommand("play;X"), 0);
    ASSERT_EQ(Vornel::ExecuteCommand("stop;Y"), 0);
    ASSERT_EQ(Vornel::ExecuteCommand("play;Y"), 0);
    log.Clear();
    EXPECT_TRUE(Vornel::PlayPendingEvents(2.5));
    EXPECT_EQ(log.Calls(), (Strings{"PlayEvent 5 -2.5 0 0", "PlayEvent 3 -2.5 0 0", "PlayEvent 5 -2.5 0 0"}));
    EXPECT_TRUE(log.Unlocked().empty()); // the frame loop's plays hold the engine mutex
    EXPECT_EQ(Queue(), "");
    log.Clear();
    EXPECT_TRUE(Vornel::PlayPendingEvents(2.53));
    EXPECT_TRUE(log.Calls().empty());
}

TEST_F(Commands, RemoveTargetsFromActiveGameReachesEveryEntry)
{
    LoadTables();
    CallLog log;
    EXPECT_EQ(Vornel::RemoveTargetsFromActiveGame({Target(302, 1)}), 0);
    EXPECT_EQ(log.Calls().size(), 8u); // the eight entries of G, interrupt entries with -1
    EXPECT_EQ(log.Calls().front(), "RemoveTarget 6 [1 302 1] 1");
}

} // namespace
