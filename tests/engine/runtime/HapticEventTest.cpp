// A single haptic event: its targets, offsets and target settings.
#include "engine/runtime/HapticEvent.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using namespace Pellora::HapticRenderer;
using Commands = std::vector<Command>;

const Command kArmRight{1, 200, 2};
const Command kChest{1, 300, 1};
const Command kNotArmRight{-1, 200, 2};

// Besides the stored fields, the default constructor gives an id of -1.
TEST(HapticEvent, NewEventDefaults)
{
    const HapticEvent e(4);
    EXPECT_TRUE(e.m_targets.empty());
    EXPECT_EQ(e.m_id, 4);
    EXPECT_EQ(e.m_offsets, (std::array<double, 3>{{0, 0, 0}}));
    EXPECT_EQ(e.m_intensity, 1.0);
    EXPECT_EQ(e.m_loopCount, 1);
    EXPECT_EQ(e.m_priority, -1);
    EXPECT_FALSE(e.m_override);
    EXPECT_EQ(e.m_startTime.time_since_epoch().count(), 0);
    EXPECT_EQ(HapticEvent().m_id, -1);
    // The three offsets land in m_offsets in argument order, and the time point keeps its
    // microsecond count as the start time.
    const HapticEvent withTimes(5, -1.0, 2.0, 3.0, Clock::TimePoint(std::chrono::microseconds(77)));
    EXPECT_EQ(withTimes.m_offsets, (std::array<double, 3>{{-1, 2, 3}}));
    EXPECT_EQ(withTimes.m_startTime.time_since_epoch().count(), 77);
}

// A command list matches a target when any one of its commands equals one of the target's
// commands.
TEST(HapticEvent, TargetsMatchOnAnySharedCommand)
{
    HapticEvent e(1, Commands{kArmRight});
    ASSERT_EQ(e.m_targets.size(), 1u);
    e.AddTarget({kArmRight, kChest}); // shares a command: nothing changes
    ASSERT_EQ(e.m_targets.size(), 1u);
    EXPECT_EQ(e.m_targets[0].m_commands.size(), 1u);
    // FindTarget returns the target count when nothing matches; here that is 1, since the single
    // target holds only kArmRight.
    EXPECT_EQ(e.FindTarget({kChest}), 1u); // the end
    e.AddTarget({kNotArmRight});           // the sign differs
    EXPECT_EQ(e.m_targets.size(), 2u);

    // An empty list never finds a target, so each add appends one.
    EXPECT_EQ(e.FindTarget({}), e.m_targets.size());
    e.AddTarget({});
    e.AddTarget({});
    EXPECT_EQ(e.m_targets.size(), 4u);

    // kChest matches no target now (the second holds only kNotArmRight), so a fifth target is
    // appended.
    e.AddTarget({kChest});
    // GetAllCommands lists the targets' commands in target order; the two empty targets contribute
    // nothing.
    const Commands all = e.GetAllCommands();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(CommandEquals(all[0], kArmRight));
    EXPECT_TRUE(CommandEquals(all[1], kNotArmRight));
    EXPECT_TRUE(CommandEquals(all[2], kChest));

    // Removal takes only the first target found, through any of its commands.
    e.RemoveTarget({kChest, kArmRight});
    // Five targets became four: the first in list order, holding kArmRight, went, although kChest
    // matched a later one.
    EXPECT_EQ(e.m_targets.size(), 4u);
    EXPECT_TRUE(CommandEquals(e.m_targets[0].m_commands[0], kNotArmRight));
    e.RemoveAllTargets();
    EXPECT_TRUE(e.m_targets.empty());
}

TEST(HapticEvent, TargetSettersAddTheirTarget)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Negative and NaN intensities are kept as 0, while values above 1 pass through unchanged.
    const struct {
        double given, kept;
    } cases[] = {{0.5, 0.5}, {-0.3, 0.0}, {nan, 0.0}, {2.5, 2.5}};
    for (const auto& c : cases) {
        HapticEvent e(1);
        e.SetTargetIntensity({{1, 0, 0}}, c.given);
        ASSERT_EQ(e.m_targets.size(), 1u);
        EXPECT_EQ(e.m_targets[0].m_intensity, c.kept) << c.given;
    }
    HapticEvent e(1);
    e.SetTargetPosition2({kChest}, 3.5);
    // The first setter creates the target; the second finds it through kChest, so both positions
    // end up on one target.
    e.SetTargetPosition1({kChest}, 1.5);
    ASSERT_EQ(e.m_targets.size(), 1u);
    EXPECT_EQ(e.m_targets[0].m_position1, 1.5);
    EXPECT_EQ(e.m_targets[0].m_position2, 3.5);
    HapticEvent f(1);
    f.SetTargetPosition2({kChest}, 3.5);
    // A target created by setting position 2 keeps position 1 at 0.
    EXPECT_EQ(f.m_targets[0].m_position1, 0.0);
}

TEST(HapticEvent, OffsetsReachTheClocksOnlyWhenApplied)
{
    HapticEvent e(1, Commands{kArmRight});
    e.AddTarget({kChest});
    // SetOffsets only stores the offsets; the clocks keep their times until ApplyOffsetsToTargets
    // runs.
    e.SetOffsets(-12.5, 0, 0);
    EXPECT_EQ(e.m_targets[0].m_temporalTargets[0].m_lastTime, 0.0);
    EXPECT_EQ(e.m_targets[0].m_temporalTargets[0].m_lastTransientTime, kNoTransientTime);
    e.m_targets[0].m_temporalTargets[0].m_sampleTimes = {1, 2};
    e.ApplyOffsetsToTargets();
    for (const EventTarget& t : e.m_targets) {
        EXPECT_EQ(t.m_temporalTargets[0].m_lastTime, -12.5);
        // Each clock slot takes its offset as its last time and 1 ms less as its last transient
        // time: -12.5 gives -12.501, and the zero offsets give 0 and -0.001.
        EXPECT_EQ(t.m_temporalTargets[0].m_lastTransientTime, -12.5 - 0.001);
        for (int slot : {1, 2}) {
            EXPECT_EQ(t.m_temporalTargets[slot].m_lastTime, 0.0);
            EXPECT_EQ(t.m_temporalTargets[slot].m_lastTransientTime, -0.001);
        }
    }
    // Applying offsets leaves the stored sample times in place.
    EXPECT_EQ(e.m_targets[0].m_temporalTargets[0].m_sampleTimes.size(), 2u); // times kept
}

TEST(HapticEvent, NoBodyTreeManagerIntersectsNothing)
{
    // Without a body tree manager all three queries answer false, even for an event with a target.
    HapticEvent e(1, Commands{{1, 0, 0}});
    EXPECT_FALSE(e.HasTransients(2, nullptr));
    EXPECT_FALSE(e.TargetsIntersectBodyParts({212}, 2, nullptr));
    EXPECT_FALSE(e.PlaysTransientsOnBodyParts({212}, 2, nullptr));
}

} // namespace
