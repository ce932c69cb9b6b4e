// Profiles the pilot's generator writes from recorded commands, loaded by the generator itself and
// then played through the command protocol with the very texts the game sent: what was recorded
// and written must play, on the real core and engine.
#include "MemoryChannel.h"
#include "PilotConsole.h"
#include "ServiceTestSupport.h"
#include "service/BackendEngine.h"
#include "service/DebugLoop.h"
#include "service/ProviderCalls.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>

namespace Vornel {

// No frame loop runs here, so no provider export is ever called.
ProviderCalls& Provider()
{
    static ProviderCalls calls;
    return calls;
}

} // namespace Vornel

namespace {

using namespace ServiceTests;

class GeneratedProfiles : public Backend {
protected:
    // Records the texts as the listener does in listen mode, then runs the pilot on input.
    std::string Generate(const Strings& recorded, const std::string& input)
    {
        engine_.StartRecording();
        {
            CoutCapture received; // the listener's "Command Received" lines
            for (const std::string& text : recorded)
                engine_.Receive(text);
        }
        PilotConsole console(input);
        Vornel::DebugLoop pilot(console.in, console.out, Root().string() + "/");
        pilot.Init(&engine_);
        CoutCapture loader; // what "load" prints
        pilot.Start();
        pilot.Join();
        return console.Output();
    }

    // Executes "play;" + id as the game would send it; the material ids it queued.
    static std::vector<std::int32_t> Play(const std::string& id)
    {
        EXPECT_EQ(Vornel::ExecuteCommand("play;" + id), 0) << id;
        std::vector<std::int32_t> queued;
        std::lock_guard<Vornel::EngineMutex> lock(Vornel::pendingEventsMutex);
        for (; !Vornel::pendingEvents.empty(); Vornel::pendingEvents.pop())
            queued.push_back(Vornel::pendingEvents.front());
        return queued;
    }

    static std::size_t Entries(const fs::path& folder)
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }

    std::unique_ptr<MemoryRing> ring_ = std::make_unique<MemoryRing>();
    Vornel::BackendEngine engine_{ring_->Factory()};
};

TEST_F(GeneratedProfiles, EveryRecordedIdPlaysBackOrIsRefusedAtGeneration)
{
    struct Case {
        std::string id;
        std::size_t materials; // queued by one play of the id
    };
    const Case written[] = {
        {"Jump", 1},         {"Shoot_ON", 1}, {"Shoot_OFF", 0}, // interrupts Shoot_ON, plays nothing itself
        {"Hit_MERGE", 1},    {"dir\\Fire.wav", 1},              // its material is Fire.haps
        {"v1.2_ON", 1},      {"Fire", 1},                       // shares Fire.haps, passed over silently
        {"jump_OFF", 0},                                        // no material of its own to clash
    };
    // Left out, each with the reason: "caf\u00E9" and "na\u00C3\u00AFve" as the listener narrows
    // them, which no configuration entry or material file named through the ANSI code page would
    // match again; a device name, which gets no material file; and ids whose material file would be
    // another id's under other case, which Windows names ignore.
    const std::pair<std::string, std::string> refused[] = {
        {"caf\xE9", "only ASCII command ids can be played from a profile."},
        {"na\xC3\xAFve", "only ASCII command ids can be played from a profile."},
        {"CON", "its name cannot be used as a file name."},
        {"jump", "its haptic file would be the one of the \"Jump\" command, as file names ignore case."},
        {"x/FIRE.haps", "its haptic file would be the one of the \"dir\\Fire.wav\" command, as file names ignore "
                        "case."},
    };

    Strings recorded = {"load;Recorded"};
    for (const Case& c : written)
        recorded.push_back((c.id.find("_OFF") != std::string::npos ? "stop;" : "play;") + c.id);
    for (const auto& id : refused)
        recorded.push_back("play;" + id.first);
    const std::string out = Generate(recorded, "2\n0\n0\n3\n");
    ASSERT_NE(out.find("Configuration up!"), std::string::npos) << out;
    ASSERT_EQ(Vornel::activeGame, "Recorded") << "the generator loaded and activated its profile";

    for (const Case& c : written) {
        EXPECT_FALSE(Vornel::GetHapticCommands(c.id).empty()) << c.id;
        const std::vector<std::int32_t> queued = Play(c.id);
        EXPECT_EQ(queued.size(), c.materials) << c.id;
        for (const std::int32_t material : queued)
            EXPECT_GE(material, 0) << c.id;
    }
    for (const auto& id : refused) {
        EXPECT_NE(out.find("No entry for the \"" + id.first + "\" command: " + id.second + "\n"), std::string::npos)
            << id.first << "\n" << out;
        EXPECT_TRUE(Play(id.first).empty()) << id.first;
    }
    const nlohmann::json config = nlohmann::json::parse(ReadFile(Root() / "Recorded" / "haptic.config"));
    EXPECT_EQ(config["ExternalCommands"].size(), std::size(written)) << "no entry for the refused ids";
    EXPECT_EQ(Entries(Root() / "Recorded"), 6u) << "haptic.config and five materials";
}

// Game names are typed (or recorded) once and sent by the game again: a name Windows would store
// differently, or one the game cannot send back, is asked again, and every name taken round-trips
// through the generator's own load.
TEST_F(GeneratedProfiles, AcceptedGameNamesLoadByTheSameName)
{
    // "My;Game" would be sent back as "load;My;Game", which loads "My"; 253 letters do not fit a
    // ring slot after "active;".
    std::string refusedFirst = "Game.\nGam \nCOM\xB9\nlpt1.haps\nAux\nMy;Game\n" + std::string(253, 'n') + "\n";
#ifdef _WIN32
    // The ANSI code page makes "Game\x80" the folder "Game\u20AC", which the loader's byte-wise
    // match never finds (code page 1252 here).
    refusedFirst += "Game\x80\n";
#endif
    const Strings names = {"My Game", "a.b", "x..y", " lead", "Game", "caf\xE9"};
    for (const std::string& name : names) {
        const std::string out = Generate({"play;Jump"}, "2\n" + refusedFirst + name + "\n0\n3\n");
        EXPECT_NE(out.find("Name correctly set.\nGenerating files...\n"), std::string::npos) << name << "\n" << out;
        EXPECT_EQ(Vornel::activeGame, name) << out;
        EXPECT_EQ(Play("Jump").size(), 1u) << name;
    }
    EXPECT_EQ(Entries(Root()), names.size()) << "no folder for a refused name, nor for what Windows makes of it";
    EXPECT_FALSE(fs::exists(Root() / "Gam"));
}

// Generated again under the name of a table loaded earlier (its folder since removed by hand), the
// new profile is what goes live: every id it names plays, and the earlier table's materials are gone.
TEST_F(GeneratedProfiles, ARegeneratedProfileReplacesTheTableLoadedEarlierUnderItsName)
{
    const std::string first = Generate({"load;Rec", "play;Jump"}, "2\n0\n0\n3\n");
    ASSERT_NE(first.find("1 - no\nConfiguration up!\n"), std::string::npos) << first;
    const std::vector<std::int32_t> jump = Play("Jump");
    ASSERT_EQ(jump.size(), 1u);
    EXPECT_GT(GetVibrationLength(jump[0]), 0.0) << "the example material";

    fs::remove_all(Root() / "Rec");
    const std::string second = Generate({"load;Rec", "play;Fire"}, "2\n0\n0\n3\n");
    EXPECT_NE(second.find("1 - no\nThe configuration loaded earlier as Rec was unloaded: this one replaces it.\n"
                          "Configuration up!\n"),
              std::string::npos)
        << second;
    EXPECT_EQ(Vornel::activeGame, "Rec");
    EXPECT_EQ(Play("Fire").size(), 1u) << "the id the new profile names plays";
    EXPECT_TRUE(Play("Jump").empty()) << "the earlier table is gone";
    EXPECT_EQ(GetVibrationLength(jump[0]), -999.0) << "and its material with it";

    // A game's own second "load" still keeps the table it has.
    fs::remove_all(Root() / "Rec");
    Generate({"play;Other"}, "2\nRec\n1\n3\n");
    EXPECT_EQ(Vornel::ExecuteCommand("load;Rec"), 0);
    EXPECT_EQ(Play("Other").size(), 0u);
    EXPECT_EQ(Play("Fire").size(), 1u);
}

} // namespace
