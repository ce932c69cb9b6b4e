// The event manager's lists, lookups and priorities; rendering scenarios run through a body tree
// manager and a registry.
#include "BufferExpect.h"
#include "ClockFixture.h"
#include "DescriptionBuilder.h"
#include "tests/engine/materials/ModelBuilders.h"

#include "engine/materials/HMaterialManager.h"
#include "engine/runtime/BodyTreeManager.h"
#include "engine/runtime/HapticEventManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using namespace Pellora::HapticRenderer;
using namespace RuntimeTests;
using namespace ModelBuilders;
using Buffer = std::vector<double>;
using Commands = std::vector<Command>;
using Ids = std::vector<std::int32_t>;

Ids IdsOf(const HapticEventManager::EventList& list)
{
    Ids ids;
    for (const HapticEvent& e : list)
        ids.push_back(e.m_id);
    return ids;
}

TEST(HapticEventManager, OverrideRaisesTheCounterOnceThenTakesIt)
{
    ManualClock clock(1000);
    HapticEventManager m;
    m.EventOverride(7, true);
    ASSERT_EQ(IdsOf(m.m_inactiveEvents), Ids{7});
    EXPECT_TRUE(m.m_inactiveEvents[0].m_override);

    m.PlayEvent(7, -2.0, 0, 0);
    EXPECT_TRUE(m.m_inactiveEvents.empty());
    ASSERT_EQ(IdsOf(m.m_activeEvents), Ids{7});
    EXPECT_EQ(m.m_activeEvents[0].m_priority, 1);
    EXPECT_EQ(m.m_activeEvents[0].m_offsets[0], -2.0);
    EXPECT_EQ(m.m_activeEvents[0].m_startTime.time_since_epoch().count(), 1000);

    // An id without an event plays at once, without targets, at the counter.
    ManualClock::Now() = 2000;
    m.PlayEvent(8, 1.0, 2.0, 3.0);
    ASSERT_EQ(IdsOf(m.m_activeEvents), (Ids{7, 8}));
    const HapticEvent& fresh = m.m_activeEvents[1];
    EXPECT_EQ(fresh.m_priority, 1);
    EXPECT_TRUE(fresh.m_targets.empty());
    EXPECT_EQ(fresh.m_offsets, (std::array<double, 3>{{1, 2, 3}}));
    EXPECT_EQ(fresh.m_startTime.time_since_epoch().count(), 2000);

    // A restart keeps the place, raises the counter again and takes the new start time.
    ManualClock::Now() = 3000;
    m.PlayEvent(7, 0, 0, 0);
    EXPECT_EQ(IdsOf(m.m_activeEvents), (Ids{7, 8}));
    EXPECT_EQ(m.m_activeEvents[0].m_priority, 2);
    EXPECT_EQ(m.m_priorityCounter, 2);
    EXPECT_EQ(m.m_activeEvents[0].m_startTime.time_since_epoch().count(), 3000);
}

TEST(HapticEventManager, CounterSaturatesAtTheLargestInt)
{
    HapticEventManager m;
    m.m_priorityCounter = std::numeric_limits<std::int32_t>::max();
    m.EventOverride(1, true);
    m.PlayEvent(1, 0, 0, 0);
    EXPECT_EQ(m.m_activeEvents[0].m_priority, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(m.m_priorityCounter, std::numeric_limits<std::int32_t>::max());
}

TEST(HapticEventManager, LookupOrders)
{
    HapticEventManager m;
    // Two events of one id (ChangeEventId can make them): one idle, one playing.
    m.PlayEvent(1, 0, 0, 0);
    m.SetEventIntensity(2, 0.5);
    m.ChangeEventId(2, 1);
    ASSERT_EQ(IdsOf(m.m_activeEvents), Ids{1});
    ASSERT_EQ(IdsOf(m.m_inactiveEvents), Ids{1});

    // Setters take the playing one.
    m.SetEventIntensity(1, 0.25);
    EXPECT_EQ(m.m_activeEvents[0].m_intensity, 0.25);
    EXPECT_EQ(m.m_inactiveEvents[0].m_intensity, 0.5);
    // Play takes the idle one.
    m.PlayEvent(1, 5, 0, 0);
    EXPECT_TRUE(m.m_inactiveEvents.empty());
    ASSERT_EQ(m.m_activeEvents.size(), 2u);
    EXPECT_EQ(m.m_activeEvents[1].m_intensity, 0.5);
    EXPECT_EQ(m.m_activeEvents[1].m_offsets[0], 5.0);
    EXPECT_EQ(m.m_activeEvents[0].m_offsets[0], 0.0);
    EXPECT_EQ(HapticEventManager::FindEvent(1, m.m_activeEvents), m.m_activeEvents.begin());
    EXPECT_EQ(HapticEventManager::FindEvent(9, m.m_activeEvents), m.m_activeEvents.end());
}

TEST(HapticEventManager, SettersCreateIdleEvents)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    HapticEventManager m;
    m.EventOverride(1, true);
    m.SetEventIntensity(2, nan);
    m.SetEventOffsets(3, -1, -2, -3);
    m.AddTargetToEvent(4, {{1, 200, 2}});
    m.SetTargetIntensity(5, {{1, 0, 0}}, -1.0);
    m.UpdateEventPositions(6, {{1, 0, 0}}, 1.5, 2.5);
    m.SetEventLoop(7, 3);
    m.StopEvent(8);
    m.ClearEvent(8);
    m.RemoveTargetFromEvent(8, {{1, 0, 0}});
    m.RemoveAllTargetsFromEvent(8);
    m.ChangeEventId(8, 9);
    EXPECT_TRUE(m.m_activeEvents.empty());
    ASSERT_EQ(IdsOf(m.m_inactiveEvents), (Ids{1, 2, 3, 4, 5, 6}));
    const auto& idle = m.m_inactiveEvents;
    EXPECT_TRUE(idle[0].m_override);
    EXPECT_EQ(idle[1].m_intensity, 0.0);
    EXPECT_EQ(idle[2].m_offsets, (std::array<double, 3>{{-1, -2, -3}}));
    ASSERT_EQ(idle[3].m_targets.size(), 1u);
    ASSERT_EQ(idle[4].m_targets.size(), 1u);
    EXPECT_EQ(idle[4].m_targets[0].m_intensity, 0.0);
    ASSERT_EQ(idle[5].m_targets.size(), 1u);
    EXPECT_EQ(idle[5].m_targets[0].m_position1, 1.5);
    EXPECT_EQ(idle[5].m_targets[0].m_position2, 2.5);
    // Idle events keep their settings when played; an existing target is not added twice.
    m.AddTargetToEvent(4, {{1, 200, 2}, {1, 300, 0}});
    m.AddTargetToEvent(4, {{1, 300, 0}});
    EXPECT_EQ(m.m_inactiveEvents[3].m_targets.size(), 2u);
}

TEST(HapticEventManager, StopClearAndStopAll)
{
    HapticEventManager m;
    for (int id : {1, 2, 3})
        m.PlayEvent(id, 0, 0, 0);
    m.StopEvent(2);
    EXPECT_EQ(IdsOf(m.m_activeEvents), (Ids{1, 3}));
    EXPECT_EQ(IdsOf(m.m_inactiveEvents), (Ids{2}));
    m.StopAllEvents();
    EXPECT_TRUE(m.m_activeEvents.empty());
    EXPECT_EQ(IdsOf(m.m_inactiveEvents), (Ids{2, 1, 3}));
    m.PlayEvent(3, 0, 0, 0);
    m.ClearEvent(3);
    m.ClearEvent(2);
    EXPECT_TRUE(m.m_activeEvents.empty());
    EXPECT_EQ(IdsOf(m.m_inactiveEvents), (Ids{1}));
    m.PlayEvent(4, 0, 0, 0);
    m.ClearActiveEvents();
    m.ClearInactiveEvents();
    EXPECT_TRUE(m.m_activeEvents.empty());
    EXPECT_TRUE(m.m_inactiveEvents.empty());
}

TEST(HapticEventManager, PrioritiesAreRecomputedAndRebased)
{
    HapticEventManager m;
    m.PlayEvent(1, 0, 0, 0);
    m.PlayEvent(2, 0, 0, 0);
    m.m_activeEvents[0].m_priority = 3;
    m.m_activeEvents[1].m_priority = 5;
    m.m_priorityCounter = 9;
    m.UpdatePriorities();
    EXPECT_EQ(m.m_priorityCounter, 5);
    m.ClearActiveEvents();
    m.UpdatePriorities();
    EXPECT_EQ(m.m_priorityCounter, 0);

    m.PlayEvent(1, 0, 0, 0);
    m.PlayEvent(2, 0, 0, 0);
    m.m_activeEvents[0].m_priority = 2147482000;
    m.m_activeEvents[1].m_priority = 2147482648;
    m.m_priorityCounter = 0;
    m.UpdatePriorities(); // past 2,147,482,647: rebased
    EXPECT_EQ(m.m_activeEvents[0].m_priority, 0);
    EXPECT_EQ(m.m_activeEvents[1].m_priority, 648);
    EXPECT_EQ(m.m_priorityCounter, 648);

    m.m_activeEvents[0].m_priority = 2147482647;
    m.m_activeEvents[1].m_priority = 5;
    m.UpdatePriorities(); // at the threshold: not rebased
    EXPECT_EQ(m.m_activeEvents[0].m_priority, 2147482647);
    EXPECT_EQ(m.m_priorityCounter, 2147482647);

    // A playing priority of 0 keeps everything where it is; idle events keep theirs.
    m.m_activeEvents[1].m_priority = 0;
    m.m_priorityCounter = 2147482648;
    m.SetEventIntensity(3, 1.0);
    m.m_inactiveEvents[0].m_priority = 77;
    m.RebasePriorities();
    EXPECT_EQ(m.m_activeEvents[0].m_priority, 2147482647);
    EXPECT_EQ(m.m_priorityCounter, 2147482648);
    EXPECT_EQ(m.m_inactiveEvents[0].m_priority, 77);
}

TEST(HapticEventManager, WithoutBodyTreeManagerNothingRenders)
{
    HapticEventManager m;
    m.PlayEvent(1, 0, 0, 0);
    m.m_activeEvents[0].m_loopCount = 1;
    m.AddTargetToEvent(1, {{1, 0, 0}});
    m.ComputeAllEvents(100.0);
    EXPECT_EQ(IdsOf(m.m_activeEvents), Ids{1});
    EXPECT_EQ(m.RenderTargetAt(1, 0, {{1, 0, 0}}, 0, 2, m.m_activeEvents[0].m_targets[0].m_temporalTargets[0], 0, 1), 1);
    EXPECT_FALSE(m.TransientsPlayedOnThoseBodyparts(2, {212}));
    m.SetEventLoop(1, 5); // no registry to reach: nothing at all
    EXPECT_EQ(m.m_activeEvents[0].m_loopCount, 1);
}

// Scenarios through a body tree manager and a registry, one frame every 1/32 s (exact in binary)
// from an engine time of 10 s, with a hand-driven wall clock.
class EventScenario : public ::testing::Test {
protected:
    static constexpr double kStart = 10.0;
    static constexpr double kFrame = 1.0 / 32;

    EventScenario() : clock(7'000'000), bodyTrees(registry), events(bodyTrees)
    {
        // Two 100 Hz arms and an event-render chest part.
        EXPECT_TRUE(bodyTrees.CreateBodyPart(VibrationTree, 212, 1, 1, 1, 100.0, false, false, false, SampleRateStream));
        EXPECT_TRUE(bodyTrees.CreateBodyPart(VibrationTree, 112, 1, 1, 1, 100.0, false, false, false, SampleRateStream));
    }
    int AddMaterial(Perception vibration)
    {
        const int id = registry.AddParametricMaterial(nullptr, 0, nullptr, 0, 0, 0, nullptr, 0, false);
        registry.GetMaterial(id)->m_vibration = std::move(vibration);
        return id;
    }
    int Flat(double amplitude, double length = 0.5, double frequency = 100)
    {
        return AddMaterial(With({Of({}), Of({ModelBuilders::Flat(0, length, amplitude, frequency)})}));
    }
    // Frame k: plays the queued ids with the offset -t, then computes every event at t.
    void Frame(int k, const Ids& play = {})
    {
        const double t = kStart + k * kFrame;
        ManualClock::Now() = 7'000'000 + static_cast<std::int64_t>(k) * 31'250;
        for (std::int32_t id : play)
            events.PlayEvent(id, -t, 0, 0);
        events.ComputeAllEvents(t);
    }
    const Buffer& Amp(std::int32_t part)
    {
        return bodyTrees.FindBodyPartActuators(VibrationTree, part)->GetCell(0, 0)->GetBuffer(AmplitudeBuffer);
    }

    ManualClock clock;
    HMaterialManager registry;
    BodyTreeManager bodyTrees;
    HapticEventManager events;
};

const Commands kLeftArm{{1, 200, 2}};
const Commands kRightArm{{1, 200, 1}};
const Commands kBothArms{{1, 200, 0}};

TEST_F(EventScenario, OffsetMinusTStartsAtMaterialTimeZeroAndTwoLoopsStop)
{
    const int id = Flat(0.5);
    events.AddTargetToEvent(id, kLeftArm);
    events.SetEventLoop(id, 2); // the material now loops: length 0.5 without tail
    EXPECT_TRUE(registry.GetVibrationLoop(id));
    Frame(0, {id});
    // Material time 0 at the frame of play: 8 samples (a fresh clock's window) of the note.
    ExpectBuffer(Amp(212), Buffer(8, 0.5));
    const auto& clockTimes = events.m_activeEvents[0].m_targets[0].m_temporalTargets[0].m_sampleTimes;
    EXPECT_EQ(clockTimes.front(), 0.0);
    // Stopped in the first frame whose last sample time reaches 1.5: 47/32 + 0.05 (frame 46 ends
    // at 1.4875).
    for (int k = 1; k <= 46; ++k)
        Frame(k);
    ASSERT_EQ(IdsOf(events.m_activeEvents), Ids{id});
    EXPECT_NEAR(clockTimes.back(), 46 * kFrame + 0.05, 1e-12);
    Frame(47);
    EXPECT_TRUE(events.m_activeEvents.empty());
    EXPECT_EQ(IdsOf(events.m_inactiveEvents), Ids{id});
    EXPECT_EQ(Amp(212).size(), 6u); // the frame was still rendered

    // -1 repeats until stopped; 0 as well.
    for (int loops : {-1, 0}) {
        events.SetEventLoop(id, loops);
        Frame(100, {id});
        for (int k = 101; k < 200; ++k)
            Frame(k);
        EXPECT_EQ(IdsOf(events.m_activeEvents), Ids{id}) << loops;
        events.StopEvent(id);
    }
}

TEST_F(EventScenario, TwoEventsStoppedInOneFrameAndTheRestRenderedOnce)
{
    const int a = Flat(0.1, 0.02);
    const int b = Flat(0.2);
    const int c = Flat(0.3, 0.02);
    events.AddTargetToEvent(a, kLeftArm);
    events.AddTargetToEvent(b, kRightArm);
    events.AddTargetToEvent(c, kLeftArm);
    Frame(0, {a, b, c});
    // a and c last 0.07 with the tail; frames end at t + 0.05 after the first, so the completed
    // loops reach 2 (> 1) in frame 3, at 0.14375, and stop both.
    Frame(1);
    Frame(2);
    ASSERT_EQ(IdsOf(events.m_activeEvents), (Ids{a, b, c}));
    Frame(3);
    EXPECT_EQ(IdsOf(events.m_activeEvents), Ids{b});
    EXPECT_EQ(IdsOf(events.m_inactiveEvents), (Ids{a, c}));
    // b was rendered once in that frame: its own samples, not doubled.
    ExpectBuffer(Amp(112), Buffer(6, 0.2));
}

TEST_F(EventScenario, OverrideClaimsSharedCellsAndEqualLevelsMerge)
{
    const int a = Flat(0.2);
    const int b = Flat(0.3);
    events.AddTargetToEvent(a, kBothArms);
    events.AddTargetToEvent(b, kLeftArm);

    // Merge: both at the counter's level; amplitudes add on the shared arm.
    Frame(0, {a, b});
    EXPECT_EQ(events.m_activeEvents[0].m_priority, events.m_activeEvents[1].m_priority);
    ExpectBuffer(Amp(212), Buffer(8, 0.5));
    ExpectBuffer(Amp(112), Buffer(8, 0.2));

    // Override: b, replayed with the flag, rises above a and silences it on the shared arm.
    events.EventOverride(b, true);
    Frame(1, {b});
    EXPECT_EQ(events.m_activeEvents[1].m_priority, events.m_activeEvents[0].m_priority + 1);
    ExpectBuffer(Amp(212), Buffer(8, 0.3)); // b restarted: a fresh window again
    ExpectBuffer(Amp(112), Buffer(6, 0.2));

    // An event played after the override shares its level.
    events.StopEvent(a);
    Frame(2, {a});
    EXPECT_EQ(events.m_activeEvents[0].m_priority, events.m_activeEvents[1].m_priority);
    // a restarted (8 samples) and b went on (6): the first six add up.
    ExpectBuffer(Amp(212), {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.2, 0.2});
}

TEST_F(EventScenario, RetargetingWhilePlaying)
{
    const int id = Flat(0.4);
    events.AddTargetToEvent(id, kLeftArm);
    Frame(0, {id});
    EXPECT_FALSE(Amp(212).empty());
    EXPECT_TRUE(Amp(112).empty());

    events.AddTargetToEvent(id, kRightArm);
    Frame(1);
    ExpectBuffer(Amp(212), Buffer(6, 0.4));
    // The new target's clock starts from 0: twice the material time since then.
    ExpectBuffer(Amp(112), Buffer(6, 0.4));

    events.RemoveTargetFromEvent(id, kLeftArm);
    events.SetTargetIntensity(id, kRightArm, 0.5);
    events.SetEventIntensity(id, 0.5);
    Frame(2);
    EXPECT_TRUE(Amp(212).empty());
    ExpectBuffer(Amp(112), Buffer(6, 0.1));

    // Without targets it plays on, renders nothing, and its loop count never stops it.
    events.RemoveAllTargetsFromEvent(id);
    for (int k = 3; k < 60; ++k)
        Frame(k);
    EXPECT_EQ(IdsOf(events.m_activeEvents), Ids{id});
    EXPECT_TRUE(Amp(112).empty());
}

TEST_F(EventScenario, OffsetsChangeTheMaterialTimeWithoutTouchingTheClocks)
{
    const int id = AddMaterial(With({Of({}), Of({Note(0, 20, Effect(Keys({{0, 0}, {20, 1}}), Keys({{0, 100}})), 1)})}));
    events.AddTargetToEvent(id, kLeftArm);
    Frame(0, {id});
    Frame(1);
    events.SetEventOffsets(id, -kStart + 5.0, 0, 0);
    const TemporalTarget before = events.m_activeEvents[0].m_targets[0].m_temporalTargets[0];
    EXPECT_EQ(before.m_lastTime, kFrame);
    Frame(2);
    // Material time 5 + 2/32; the clock's span since its previous frame is over the long-span
    // limit, so the window is 0.04 s.
    const Buffer& amp = Amp(212);
    ASSERT_EQ(amp.size(), 8u);
    EXPECT_NEAR(amp[0], (5.0 + 2 * kFrame) / 20, 1e-12);
}

TEST_F(EventScenario, EventRenderCellsOnPlayAndStop)
{
    ASSERT_TRUE(bodyTrees.CreateBodyPart(VibrationTree, 216, 1, 1, 1, 100.0, false, false, false, EventRender));
    const Commands forearm{{1, 200, 2}, {-1, 200, 1}};
    const int id = Flat(0.25, 0.1);
    events.AddTargetToEvent(id, forearm);
    Actuator& cell = *bodyTrees.FindBodyPartActuators(VibrationTree, 216)->GetCell(0, 0);
    events.PlayEvent(id, 0, 0, 0); // from the idle list: a start render of every target
    ExpectBuffer(cell.GetBuffer(AmplitudeBuffer), {0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0, 0, 0, 0, 0});
    EXPECT_TRUE(cell.m_startTime.has_value());
    ManualClock::Now() += 40'000;
    events.StopEvent(id);
    ExpectBuffer(cell.GetBuffer(AmplitudeBuffer), {0.0});
}

TEST_F(EventScenario, LoopFlagWithoutEventAndDeletedMaterials)
{
    const int id = Flat(0.5);
    events.SetEventLoop(id, 3);
    EXPECT_TRUE(registry.GetVibrationLoop(id));
    EXPECT_TRUE(events.m_activeEvents.empty());
    EXPECT_TRUE(events.m_inactiveEvents.empty());
    events.SetEventLoop(id, 1);
    EXPECT_FALSE(registry.GetVibrationLoop(id));

    // A deleted material renders nothing and reports 1 loop, which never exceeds a count of 1.
    events.AddTargetToEvent(id, kLeftArm);
    Frame(0, {id});
    ASSERT_TRUE(registry.DeleteMaterial(id));
    for (int k = 1; k < 10; ++k)
        Frame(k);
    EXPECT_EQ(IdsOf(events.m_activeEvents), Ids{id});
    EXPECT_TRUE(Amp(212).empty());
}

TEST_F(EventScenario, TransientsPlayedOnlyByPlayingEvents)
{
    const int id = AddMaterial(With({Of({Burst(0.01, 1.0)}), Of({ModelBuilders::Flat(0, 1, 0.5, 100)})}));
    const int plain = Flat(0.5);
    events.AddTargetToEvent(id, kLeftArm);
    events.AddTargetToEvent(plain, kRightArm);
    EXPECT_FALSE(events.TransientsPlayedOnThoseBodyparts(VibrationTree, {212})); // idle
    Frame(0, {id, plain});
    EXPECT_TRUE(events.TransientsPlayedOnThoseBodyparts(VibrationTree, {212}));
    EXPECT_TRUE(events.TransientsPlayedOnThoseBodyparts(VibrationTree, {112, 212}));
    EXPECT_FALSE(events.TransientsPlayedOnThoseBodyparts(VibrationTree, {112})); // no transients there
    EXPECT_FALSE(events.TransientsPlayedOnThoseBodyparts(TextureTree, {212}));   // no such tree
    EXPECT_FALSE(events.TransientsPlayedOnThoseBodyparts(VibrationTree, {244})); // no cells
    // The selector of all trees finds the vibration's transients.
    EXPECT_TRUE(events.TransientsPlayedOnThoseBodyparts(AllTrees, {212}));
    EXPECT_FALSE(events.TransientsPlayedOnThoseBodyparts(AllTrees, {112}));

    // The same cell objects count: a command removed by another target's negative term misses.
    HapticEvent e(id, kLeftArm);
    e.AddTarget({{-1, 200, 2}});
    EXPECT_FALSE(e.TargetsIntersectBodyParts({212}, VibrationTree, &bodyTrees));
    EXPECT_TRUE(HapticEvent(id, kBothArms).TargetsIntersectBodyParts({212}, VibrationTree, &bodyTrees));
}

TEST_F(EventScenario, UndefinedTimesAndGainsStayHarmless)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int id = AddMaterial(With({Of({Burst(0.01, 1.0)}), Of({ModelBuilders::Flat(0, 1, 0.5, 100)})}));
    events.AddTargetToEvent(id, kLeftArm);
    events.SetTargetIntensity(id, kLeftArm, inf);
    events.SetEventIntensity(id, 0.0); // inf x 0: silence, not NaN
    events.PlayEvent(id, -kStart, 0, 0);
    events.ComputeAllEvents(kStart);
    for (double x : Amp(212))
        EXPECT_EQ(x, 0.0);
    for (double offset : {inf, -inf, nan}) {
        events.PlayEvent(id, offset, offset, offset);
        for (double t : {kStart, inf, -inf, nan})
            events.ComputeAllEvents(t);
    }
    events.SetEventOffsets(id, 1e308, -1e308, 0);
    events.ComputeAllEvents(1e308);
    events.ComputeAllEvents(1e308);
    EXPECT_EQ(IdsOf(events.m_activeEvents), Ids{id});
}

} // namespace
