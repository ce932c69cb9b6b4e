// Rendering scenarios through the body tree manager with a fixed engine time: buffers worked out
// by hand for point streams, sample-rate streams, priorities and event starts and stops.
#include "BufferExpect.h"
#include "ClockFixture.h"
#include "DescriptionBuilder.h"
#include "tests/engine/materials/ModelBuilders.h"

#include "engine/materials/HMaterialManager.h"
#include "engine/runtime/BodyTreeManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using namespace Pellora::HapticRenderer;
using namespace ModelBuilders;
using namespace RuntimeTests;
using Buffer = std::vector<double>;
using Commands = std::vector<Command>;

const Commands kWholeBody{{1, 0, 0}};
const Commands kLeftArm{{1, 200, 2}};  // body part 212
const Commands kRightArm{{1, 200, 1}}; // body part 112

// A ramp whose amplitude is the material time, over [0, 1), at `frequency` Hz.
Perception Ramp(double frequency, std::initializer_list<Note> transients = {})
{
    return With({Of(transients), Of({Note(0, 1, Effect(Keys({{0, 0}, {1, 1}}), Keys({{0, frequency}})), 1)})});
}

class RenderScenario : public ::testing::Test {
protected:
    RenderScenario() : clock(5'000'000), manager(registry) {}

    int AddMaterial(Perception vibration)
    {
        const int id = registry.AddParametricMaterial(nullptr, 0, nullptr, 0, 0, 0, nullptr, 0, false);
        registry.GetMaterial(id)->m_vibration = std::move(vibration);
        return id;
    }
    // A device of two arms with 4 points per frame: 212 with two cells, 112 with one.
    void AddDevice(int points = 4, int bands = 1)
    {
        const auto placed = manager.AddDevice(
            DeviceJson({BodyPartJson(212, 1, 2, bands, points, 2), BodyPartJson(112, 1, 1, bands, points, 2)})
                .dump()
                .c_str());
        ASSERT_EQ(placed.size(), 2u);
    }
    const Actuator& Cell(std::int32_t part, int column = 0)
    {
        return *manager.FindBodyPartActuators(VibrationTree, part)->GetCell(0, column);
    }
    const Buffer& Amp(std::int32_t part, int column = 0) { return Cell(part, column).GetBuffer(AmplitudeBuffer); }
    const Buffer& Freq(std::int32_t part, int column = 0) { return Cell(part, column).GetBuffer(FrequencyBuffer); }
    const Buffer& Records(std::int32_t part, int column = 0) { return Cell(part, column).GetBuffer(TransientBuffer); }

    ManualClock clock;
    HMaterialManager registry;
    BodyTreeManager manager;
};

TEST_F(RenderScenario, MaterialOnTheWholeBodyOfASmallDevice)
{
    AddDevice();
    registry.SetGlobalIntensity(0.5);
    const int id = AddMaterial(Ramp(150, {Burst(0.04, 0.8)}));
    TemporalTarget target;

    // Fresh clock at time 0: the 0.04 s window, doubled, over 4 points.
    EXPECT_EQ(manager.RenderTargetAt(id, 0, Vibration, kWholeBody, target, 0.0, 0.0, 1.0), 0);
    ExpectBuffer(target.m_sampleTimes, {0, 0.08 / 3, 0.16 / 3, 0.08});

    // 30 ms later: points at +0, 0.02, 0.04, 0.06; each cell's frame step is 0.06.
    manager.ClearOutputBuffers(false);
    EXPECT_EQ(manager.RenderTargetAt(id, 0, Vibration, kWholeBody, target, 0.03, 0.03, 1.0), 0);
    for (const auto& [part, column] : {std::pair<int, int>{212, 0}, {212, 1}, {112, 0}}) {
        SCOPED_TRACE(part * 10 + column);
        // Envelope (HD off) times intensity 1 x global 0.5; frequency stream; transients apart.
        ExpectBuffer(Amp(part, column), {0.015, 0.025, 0.035, 0.045});
        ExpectBuffer(Freq(part, column), {150, 150, 150, 150});
        EXPECT_NEAR(Cell(part, column).m_temporalStep, 0.06, 1e-12);
        // The burst at 0.04 lies in [0, 0.06), 0.01 after the frame time; gain 0.8 x 0.5.
        const Buffer& r = Records(part, column);
        ASSERT_EQ(r.size(), 4u);
        EXPECT_NEAR(r[0], 0.01, 1e-12);
        EXPECT_NEAR(r[1], 0.4, 1e-12);
        EXPECT_EQ(r[3], double(TransientSimple));
    }
    EXPECT_NEAR(target.m_lastTransientTime, 0.01, 1e-12);
}

TEST_F(RenderScenario, TwoPointsSpanOneWindow)
{
    AddDevice(2, 1);
    const int id = AddMaterial(Ramp(150));
    TemporalTarget target;
    manager.RenderTargetAt(id, 0, Vibration, kWholeBody, target, 1.0, 1.0, 1.0);
    manager.ClearOutputBuffers(false);
    manager.RenderTargetAt(id, 0, Vibration, kWholeBody, target, 1.03, 1.03, 1.0);
    ExpectBuffer(target.m_sampleTimes, {1.03, 1.06});
    EXPECT_NEAR(Cell(212).m_temporalStep, 0.03, 1e-12);
    EXPECT_TRUE(Amp(212).size() == 2u); // past the note's end the ramp is silent
}

TEST_F(RenderScenario, OneKilohertzSampleRateCell)
{
    ASSERT_TRUE(manager.CreateBodyPart(VibrationTree, 212, 1, 1, 1, 1000.0, false, false, false, SampleRateStream));
    const int id = AddMaterial(Ramp(150));
    TemporalTarget target;
    EXPECT_EQ(manager.RenderTargetAt(id, 0, Vibration, kLeftArm, target, 0.0, 0.0, 2.0), 0);
    EXPECT_EQ(Amp(212).size(), 80u); // 0.08 s on a fresh clock
    manager.ClearOutputBuffers(false);
    EXPECT_EQ(manager.RenderTargetAt(id, 0, Vibration, kLeftArm, target, 0.03, 0.03, 2.0), 0);
    Buffer expected;
    for (int k = 0; k < 60; ++k) // 0.06 s: twice the time since the previous frame
        expected.push_back(2.0 * (k / 1000.0 + 0.03));
    ExpectBuffer(Amp(212), expected);
    EXPECT_TRUE(Freq(212).empty());
    EXPECT_TRUE(Records(212).empty());
}

TEST_F(RenderScenario, PriorityArbitrationBetweenEvents)
{
    AddDevice();
    const int low = AddMaterial(Ramp(100));
    const int high = AddMaterial(With({Of({}), Of({Flat(0, 1, 0.25, 200)})}));
    TemporalTarget lowClock, highClock, equalClock;
    const double t = 0.5;

    // Lower first, then higher on the left arm only: the left arm holds only the higher event.
    manager.ClearOutputBuffers(false);
    manager.RenderTargetAt(low, 1, Vibration, kWholeBody, lowClock, t, t, 1.0);
    manager.RenderTargetAt(high, 2, Vibration, kLeftArm, highClock, t, t, 1.0);
    for (int column : {0, 1}) {
        ExpectBuffer(Amp(212, column), {0.25, 0.25, 0.25, 0.25});
        ExpectBuffer(Freq(212, column), {200, 200, 200, 200});
        EXPECT_EQ(Cell(212, column).m_priority, 2);
    }
    // The ramp, at the lower event's own clock times, where only it plays.
    ExpectBuffer(Amp(112), lowClock.m_sampleTimes);
    EXPECT_EQ(Cell(112).m_priority, 1);

    // Higher first, then lower: the lower writes nothing into the shared cells.
    manager.ClearOutputBuffers(false);
    manager.RenderTargetAt(high, 2, Vibration, kLeftArm, highClock, t + 0.03, t + 0.03, 1.0);
    EXPECT_EQ(manager.RenderTargetAt(low, 1, Vibration, kLeftArm, lowClock, t + 0.03, t + 0.03, 1.0), -1);
    ExpectBuffer(Amp(212), {0.25, 0.25, 0.25, 0.25});
    EXPECT_TRUE(Amp(112).empty());

    // Equal priorities mix: amplitudes add, the higher frequency wins.
    manager.ClearOutputBuffers(false);
    manager.RenderTargetAt(high, 2, Vibration, kWholeBody, highClock, t + 0.06, t + 0.06, 1.0);
    manager.RenderTargetAt(low, 2, Vibration, kRightArm, equalClock, t + 0.06, t + 0.06, 1.0);
    // The second event's own clock is fresh at that time: points over 0.04 x 2 from 0.56.
    const Buffer& times = equalClock.m_sampleTimes;
    ASSERT_EQ(times.size(), 4u);
    ExpectBuffer(Amp(112), {0.25 + times[0], 0.25 + times[1], 0.25 + times[2], 0.25 + times[3]});
    ExpectBuffer(Freq(112), {200, 200, 200, 200});
    ExpectBuffer(Amp(212), {0.25, 0.25, 0.25, 0.25});
}

TEST_F(RenderScenario, GlobalIntensityAndMissingThingsAnswerOne)
{
    const int id = AddMaterial(Ramp(100));
    TemporalTarget target;
    // No vibration tree yet.
    EXPECT_EQ(manager.RenderTargetAt(id, 0, Vibration, kWholeBody, target, 0, 0, 1), 1);
    AddDevice();
    EXPECT_EQ(manager.RenderTargetAt(id + 1, 0, Vibration, kWholeBody, target, 0, 0, 1), 1); // not registered
    EXPECT_EQ(manager.RenderTargetAt(id, 0, Texture, kWholeBody, target, 0, 0, 1), 1);      // no texture
    EXPECT_EQ(manager.RenderTargetAt(id, 0, 5, kWholeBody, target, 0, 0, 1), 1);
    EXPECT_EQ(manager.RenderEvent(id + 1, Vibration, kWholeBody, Clock::Now(), Clock::Now(), 1, true), 1);
    EXPECT_TRUE(target.m_sampleTimes.empty());
    EXPECT_TRUE(Amp(212).empty());
    // Commands that select nothing render no stream.
    EXPECT_EQ(manager.RenderTargetAt(id, 0, Vibration, {{1, 700, 0}}, target, 0, 0, 1), -1);
}

TEST_F(RenderScenario, CompletedLoopsOfTheLastSampleTime)
{
    ASSERT_TRUE(manager.CreateBodyPart(VibrationTree, 212, 1, 1, 1, 100.0, false, false, false, SampleRateStream));
    Perception looping = With({Of({}), Of({Flat(0, 0.25, 0.5, 100)})});
    looping.m_loop = true; // length 0.25
    const int id = AddMaterial(std::move(looping));
    TemporalTarget target;
    target.m_lastTime = 0.5;
    target.m_sampleTimes = {0.5};
    // Span 0.0625: 12 times 0.5625 .. 0.6725, the last 2.69 lengths.
    EXPECT_EQ(manager.RenderTargetAt(id, 0, Vibration, kLeftArm, target, 0.5625, 0.5625, 1), 2);
    EXPECT_NEAR(target.m_sampleTimes.back(), 0.6725, 1e-12);
}

TEST_F(RenderScenario, OtherPerceptionsFollowThePositionWithSlopeTracking)
{
    ASSERT_TRUE(manager.CreateBodyPart(TextureTree, 212, 1, 1, 1, 100.0, false, false, false, SampleRateStream));
    const int id = AddMaterial(Ramp(100));
    registry.GetMaterial(id)->m_texture = Ramp(100);
    TemporalTarget target;
    // Position 0.2 at frame time 0.5 on a fresh clock: scale 0.2 / 0.5 + 10 x 0.2 = 2.4, steps of
    // 2.4 / 100 from the previous position 0 over the 0.5 s since the last time.
    // The last position 2.376 is over two lengths (1.05) of the texture.
    EXPECT_EQ(manager.RenderTargetAt(id, 0, Texture, kLeftArm, target, 0.2, 0.5, 1.0), 2);
    EXPECT_NEAR(target.m_scale, 2.4, 1e-12);
    EXPECT_EQ(target.m_lastTime, 0.5);
    ASSERT_EQ(target.m_sampleTimes.size(), 100u);
    EXPECT_NEAR(target.m_sampleTimes[1], 0.024, 1e-12);
    const Buffer& amp = manager.FindBodyPartActuators(TextureTree, 212)->GetCell(0, 0)->GetBuffer(AmplitudeBuffer);
    ASSERT_EQ(amp.size(), 100u);
    EXPECT_NEAR(amp[10], 0.24, 1e-12);
}

class EventRenderScenario : public RenderScenario {
protected:
    EventRenderScenario()
    {
        EXPECT_TRUE(manager.CreateBodyPart(VibrationTree, 212, 1, 1, 1, 100.0, false, false, true, EventRender));
        id = AddMaterial(With({Of({Burst(0.02, 1.0), Burst(0.12, 0.5)}), Of({Flat(0, 0.1, 0.4, 100)})}));
    }
    int id = -1;
};

TEST_F(EventRenderScenario, StartThenStop)
{
    ManualClock::Now() += 20'000;
    const Clock::TimePoint playedAt = Clock::Now();
    // Whole material from 0: 19 samples up to the length 0.192 (the last burst ends at 0.142,
    // then the tail); the envelope leaves the bursts to the records.
    EXPECT_EQ(manager.RenderEvent(id, Vibration, kLeftArm, playedAt, playedAt, 1.0, true), 0);
    Buffer expected(19, 0.0);
    std::fill(expected.begin(), expected.begin() + 10, 0.4);
    ExpectBuffer(Amp(212), expected);
    EXPECT_EQ(*Cell(212).m_startTime, 20'000);
    EXPECT_EQ(manager.GetVectorStartingTime(VibrationTree, 212, 0, 0), 20'000);
    const Buffer& r = Records(212);
    ASSERT_EQ(r.size(), 8u);
    EXPECT_NEAR(r[0], 0.02, 1e-12);
    EXPECT_NEAR(r[4], 0.12, 1e-12);

    // Stop 50 ms later: 5 samples dropped, the start moves on by exactly them, and each
    // evaluation clears the cell: one zero sample, no records.
    ManualClock::Now() += 50'000;
    EXPECT_EQ(manager.RenderEvent(id, Vibration, kLeftArm, playedAt, Clock::Now(), 1.0, false), 0);
    EXPECT_EQ(*Cell(212).m_startTime, 70'000);
    ExpectBuffer(Amp(212), {0.0});
    EXPECT_TRUE(Records(212).empty());
}

TEST_F(EventRenderScenario, RestartAddsOntoWhatRemains)
{
    const Clock::TimePoint first = Clock::Now();
    manager.RenderEvent(id, Vibration, kLeftArm, first, first, 1.0, true);
    ManualClock::Now() += 30'000;
    const Clock::TimePoint second = Clock::Now();
    // Three samples played; the rest (16) stays and the material from 0 adds onto it.
    EXPECT_EQ(manager.RenderEvent(id, Vibration, kLeftArm, second, second, 1.0, true), 0);
    EXPECT_EQ(*Cell(212).m_startTime, 30'000);
    Buffer expected(19, 0.0);
    for (int k = 0; k < 7; ++k)
        expected[k] += 0.4; // what remained of the first start: samples 3..9 at 0.4
    for (int k = 0; k < 10; ++k)
        expected[k] += 0.4;
    ExpectBuffer(Amp(212), expected);
    // Remaining records shifted by 0.03 (0.12 -> 0.09; 0.02 was played) and the new ones merged.
    const Buffer& r = Records(212);
    ASSERT_EQ(r.size(), 12u);
    EXPECT_NEAR(r[0], 0.02, 1e-12);
    EXPECT_NEAR(r[4], 0.09, 1e-12);
    EXPECT_NEAR(r[8], 0.12, 1e-12);
}

TEST_F(EventRenderScenario, NoEventRenderCellOrAnotherPerception)
{
    const Clock::TimePoint now = Clock::Now();
    EXPECT_EQ(manager.RenderEvent(id, Vibration, kRightArm, now, now, 1.0, true), 1);
    EXPECT_FALSE(Cell(212).m_startTime);

    // A texture event-render cell: the cell is updated as for vibration, then no sample times.
    ASSERT_TRUE(manager.CreateBodyPart(TextureTree, 212, 1, 1, 1, 100.0, false, false, false, EventRender));
    registry.GetMaterial(id)->m_texture = With({Of({}), Of({Flat(0, 1, 0.5, 100)})});
    ManualClock::Now() += 1000;
    EXPECT_EQ(manager.RenderEvent(id, Texture, kLeftArm, now, Clock::Now(), 1.0, true), -1);
    const Actuator& texture = *manager.FindBodyPartActuators(TextureTree, 212)->GetCell(0, 0);
    EXPECT_TRUE(texture.m_startTime.has_value());
    EXPECT_TRUE(texture.GetBuffer(AmplitudeBuffer).empty());
}

TEST_F(EventRenderScenario, NextFrameArbitrationEmptiesEventRenderCells)
{
    const Clock::TimePoint now = Clock::Now();
    manager.RenderEvent(id, Vibration, kLeftArm, now, now, 1.0, true);
    manager.ClearOutputBuffers(false);
    EXPECT_EQ(Amp(212).size(), 19u); // the frame start keeps them
    TemporalTarget target;
    EXPECT_EQ(manager.RenderTargetAt(id, 0, Vibration, kLeftArm, target, 0, 0, 1), -1);
    EXPECT_TRUE(Amp(212).empty());
    EXPECT_TRUE(Records(212).empty());
}

TEST(RenderFaults, UnusableSampleRatesAreRefused)
{
    HMaterialManager registry;
    BodyTreeManager manager(registry);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double rate : {0.0, -100.0, nan, inf, -inf})
        for (int protocol : {SampleRateStream, EventRender, PointStream})
            EXPECT_FALSE(manager.CreateBodyPart(VibrationTree, 212, 1, 1, 1, rate, true, true, true, protocol))
                << rate << " " << protocol;
    EXPECT_EQ(manager.FindBodyPartActuators(VibrationTree, 212), nullptr);

    // An erase of no samples removes none, whatever the buffers hold.
    ASSERT_TRUE(manager.CreateBodyPart(VibrationTree, 212, 1, 1, 1, 1e-300, false, true, false, EventRender));
    Actuator& cell = *manager.FindBodyPartActuators(VibrationTree, 212)->GetCell(0, 0);
    cell.MergeRendered({7.0}, FrequencyBuffer);
    EXPECT_EQ(cell.EraseSamples(0), 0);
    EXPECT_EQ(cell.GetBuffer(FrequencyBuffer), Buffer{7.0});
}

} // namespace
