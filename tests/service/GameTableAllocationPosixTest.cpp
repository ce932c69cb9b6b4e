// Game tables read and stored with each allocation failing in turn: a failure leaves no material
// of the new table in the engine and no table half changed. Natively the program's operator new
// also serves the engine library, so a failure can be planted at each allocation.
#include "ServiceTestSupport.h"

#include "service/GameProfileLoader.h"
#include "tests/support/AllocationFailure.h"

#include <nlohmann/json.hpp>

namespace {

using namespace ServiceTests;
using namespace TestSupport;
using Vornel::GameTable;
using Vornel::HapticCommand;

HapticCommand Entry(int id)
{
    HapticCommand entry;
    entry.m_hapticEffect = "M" + std::to_string(id);
    entry.m_hmId = id;
    return entry;
}

// "id:material ..." of the game's table; "-" when the game is not loaded.
std::string Describe(const std::string& game)
{
    const auto table = Vornel::gameTables.find(game);
    if (table == Vornel::gameTables.end())
        return "-";
    std::string text;
    for (const auto& command : table->second)
        for (const HapticCommand& entry : command.second)
            text += (text.empty() ? "" : " ") + command.first + ":" + std::to_string(entry.m_hmId);
    return text;
}

bool Registered(int material)
{
    return GetVibrationLength(material) != -999.0;
}

// The engine's next material id (ids are handed out in order).
int NextMaterialId(const std::string& text)
{
    const int id = AddHM(text.c_str());
    DeleteHM(id);
    return id;
}

// The engine reads material documents with failures paused: the JSON library allocates in its
// destructors, where no failure can be handled.
int AddHMPaused(const char* text)
{
    PauseAllocationFailure(true);
    const int id = AddHM(text);
    PauseAllocationFailure(false);
    return id;
}

using GeneratedTable = Backend;

TEST_F(GeneratedTable, IsStoredAllOrNothingWhicheverAllocationFails)
{
    const std::string text = MaterialText("example_v5.haps");
    const std::string game = "A recorded session"; // too long to be stored without an allocation
    for (const bool replacing : {true, false}) {
        int failedRuns = 0;
        for (long n = 0;; ++n) {
            ResetCommandState();
            const int other = AddHM(text.c_str());
            const int earlier = AddHM(text.c_str());
            const int fresh = AddHM(text.c_str());
            ASSERT_GE(other, 0);
            Vornel::gameTables["Other"] = {{"X", {Entry(other)}}};
            if (replacing)
                Vornel::gameTables[game] = {{"Jump", {Entry(earlier)}}};
            Vornel::activeGame = "Other";
            Vornel::pendingEvents.push(earlier); // a play queued before the store
            GameTable table = {{"Fire", {Entry(fresh)}}};
            const std::string before = Describe(game);

            PlantAllocationFailure(n);
            const int result = Vornel::ReplaceGameTable(game, std::move(table));
            const bool failed = ClearAllocationFailure();

            const std::string at = (replacing ? "replacing, " : "new name, ") + std::to_string(n);
            if (result == -3) {
                ++failedRuns;
                EXPECT_TRUE(failed) << at;
                EXPECT_EQ(Describe(game), before) << at;
                EXPECT_EQ(Vornel::activeGame, "Other") << at;
                EXPECT_TRUE(Registered(earlier)) << at << ": the earlier materials stay";
                EXPECT_FALSE(Registered(fresh)) << at << ": the new materials are deleted again";
            } else {
                EXPECT_EQ(result, replacing ? 1 : 0) << at;
                EXPECT_EQ(Describe(game), "Fire:" + std::to_string(fresh)) << at;
                EXPECT_EQ(Vornel::activeGame, game) << at;
                EXPECT_TRUE(Registered(fresh)) << at;
                EXPECT_NE(Registered(earlier), replacing) << at << ": the earlier materials are deleted";
                // The queued play of a deleted material is dropped, not played.
                CallLog log;
                Vornel::PlayPendingEvents(0.0);
                EXPECT_EQ(log.Calls().size(), replacing ? 0u : 1u) << at;
            }
            EXPECT_EQ(Describe("Other"), "X:" + std::to_string(other)) << at;
            EXPECT_TRUE(Registered(other)) << at;
            if (!failed)
                break;
        }
        EXPECT_GT(failedRuns, 1) << (replacing ? "replacing" : "new name") << ": allocations of the store were made to fail";
    }
}

using ProfileRead = Backend;

// A profile read with each allocation failing in turn: either the whole table comes back, or the
// failure goes on and no material the read added is left in the engine.
TEST_F(ProfileRead, LeavesNoMaterialBehindWhicheverAllocationFails)
{
    const fs::path folder = fs::path(VORNEL_SERVICE_FIXTURES) / "Arcade";
    const nlohmann::json document = nlohmann::json::parse(ReadFile(folder / "haptic.config"));
    const std::vector<fs::path> materials = {folder / "Buzz.haps", folder / "Pulse.haps"};
    const std::string text = MaterialText("example_v5.haps");
    const auto savedAddHM = Vornel::Engine().AddHM;
    Vornel::Engine().AddHM = &AddHMPaused;

    int failedRuns = 0;
    for (long n = 0;; ++n) {
        const int first = NextMaterialId(text);
        GameTable table;
        bool thrown = false;
        {
            CoutCapture loader;
            PlantAllocationFailure(n);
            try {
                table = Vornel::ParseGameConfig(document, materials);
            } catch (const std::bad_alloc&) {
                thrown = true;
            }
        }
        const bool failed = ClearAllocationFailure();
        std::cout.clear(); // a failure while printing marks the stream bad

        int live = 0;
        for (int id = first + 1, end = NextMaterialId(text); id < end; ++id)
            live += Registered(id) ? 1 : 0;
        if (thrown) {
            ++failedRuns;
            EXPECT_EQ(live, 0) << n;
        } else {
            // Every command is kept; a material file that could not be read leaves its entry
            // without a material, and none is left outside the table (the second Shot's is gone).
            EXPECT_EQ(table.size(), 6u) << n;
            int held = 0;
            for (const auto& command : table)
                for (const HapticCommand& entry : command.second)
                    held += entry.m_hmId >= 0 && Registered(entry.m_hmId) ? 1 : 0;
            EXPECT_EQ(live, held) << n;
            if (!failed) {
                EXPECT_EQ(held, 5);
            }
        }
        Vornel::DeleteUnplayedMaterials(table);
        if (!failed)
            break;
    }
    Vornel::Engine().AddHM = savedAddHM;
    EXPECT_GT(failedRuns, 10) << "allocations of the read were made to fail";
}

} // namespace
