// A generated profile stored in place of a loaded table, with each allocation of the store failing
// in turn: either the new table is live and the earlier one's materials are gone, or nothing
// changed and the new materials are gone. Natively the program's operator new also serves the
// engine library, so a failure can be planted at each allocation.
#include "ServiceTestSupport.h"

#include "tests/support/AllocationFailure.h"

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
    return GetVibrationLength(material) > 0.0;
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

} // namespace
