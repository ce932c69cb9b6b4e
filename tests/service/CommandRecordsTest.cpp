// The profile's name tables and what one command entry hands to the engine.
#include "ServiceTestSupport.h"

#include "service/HapticCommand.h"
#include "service/NameTables.h"

namespace {

using namespace ServiceTests;
using Vornel::CommandData;
using Vornel::HapticCommand;

// Every name is run through all three lookups. A match must be exact: case, a trailing space and a
// prefix ("Unknow") all miss. A miss gives 2 for mixing and -1 for side and body part, so a miss
// on mixing looks the same as "Unknown".
TEST(NameTables, LookupsAreExactWithTheirDefaults)
{
    struct Case {
        const char* name;
        int mixing, side, group;
    };
    const Case cases[] = {
        {"Override", 0, -1, -1}, {"Merge", 1, -1, -1},   {"Unknown", 2, -1, -1}, {"merge", 2, -1, -1},
        {"", 2, -1, -1},         {"Unknow", 2, -1, -1},  {"Global", 2, 0, -1},   {"Right", 2, 1, -1},
        {"Left", 2, 2, -1},      {"Center", 2, 3, -1},   {"right", 2, -1, -1},   {"All", 2, -1, 0},
        {"Hand", 2, -1, 302},    {"hand", 2, -1, -1},    {"Hand ", 2, -1, -1},   {"Upper_arm", 2, -1, 300},
        {"Index_toe", 2, -1, 506}, {"Third", 2, -1, 602},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vornel::MixingFromString(c.name), c.mixing) << c.name;
        EXPECT_EQ(Vornel::LateralFromString(c.name), c.side) << c.name;
        EXPECT_EQ(Vornel::BodyPartFromString(c.name), c.group) << c.name;
    }
    // The table sizes are pinned, so adding or removing a name has to update this count.
    EXPECT_EQ(Vornel::bodyPartNames.size(), 34u);
    EXPECT_EQ(Vornel::lateralNames.size(), 5u);
}

class CommandEntry : public Backend {};

// The trailing number after the records is the record count, as the RemoveTarget case with two
// records ending in "2" shows.
TEST_F(CommandEntry, ApplyTargetsAddsEachTargetThenItsGainThenTheLoopCount)
{
    HapticCommand entry;
    entry.m_hmId = 7;
    entry.m_loop = 3;
    // Each pair is a target record and its gain. The gain arrives only through SetTargetIntensity,
    // right after that target's AddTarget.
    entry.m_targets = {{Target(302, 1), 0.5}, {Target(0, 0), 2.0}};
    CallLog log;
    entry.ApplyTargets();
    // RemoveAllTargets comes first, so the targets are replaced rather than added to. SetEventLoop
    // comes last, with m_loop.
    EXPECT_EQ(log.Calls(), (Strings{"RemoveAllTargets 7", "AddTarget 7 [1 302 1] 1",
                                    "SetTargetIntensity 7 [1 302 1] 1 0.5", "AddTarget 7 [1 0 0] 1",
                                    "SetTargetIntensity 7 [1 0 0] 1 2", "SetEventLoop 7 3"}));
}

// A default entry has material id -1, as the "StopEvent -1" call shows. ApplyTargets makes no
// engine call for it, but Stop passes the -1 on unchecked.
TEST_F(CommandEntry, WithoutMaterialApplyTargetsCallsNothingWhileStopStillPassesTheId)
{
    HapticCommand entry;
    entry.m_targets = {{Target(302, 1), 0.5}};
    CallLog log;
    entry.ApplyTargets();
    EXPECT_TRUE(log.Calls().empty());
    entry.Stop();
    EXPECT_EQ(log.Calls(), Strings{"StopEvent -1"});
}

TEST_F(CommandEntry, RemoveTargetsPassesTheFirstThreeFieldsOfEachRecord)
{
    HapticCommand entry;
    entry.m_hmId = 4;
    // Only -1, 204 and 1 reach the engine; 77 and 88 are dropped.
    CommandData excluded{-1, 204, 1, 77, 88};
    CallLog log;
    entry.RemoveTargets({Target(302, 2), excluded});
    EXPECT_EQ(log.Calls(), Strings{"RemoveTarget 4 [1 302 2][-1 204 1] 2"});
}

TEST_F(CommandEntry, DeletingTheMaterialAlsoForgetsItsEvent)
{
    HapticCommand entry;
    entry.m_hmId = AddHM(MaterialText("example_v5.haps").c_str());
    // A fresh backend hands out material id 0 first.
    ASSERT_EQ(entry.m_hmId, 0);
    HapticCommand interrupt; // no material
    CallLog log;
    Vornel::DeleteMaterials(std::vector<HapticCommand>{entry, interrupt});
    // ClearEvent follows DeleteHM only for an entry with a material. The entry without one gets
    // just "DeleteHM -1".
    EXPECT_EQ(log.Calls(), (Strings{"DeleteHM 0", "ClearEvent 0", "DeleteHM -1"}));
    // -999 is what the engine reports for an id it no longer holds.
    EXPECT_EQ(GetVibrationLength(0), -999.0);
}

} // namespace
