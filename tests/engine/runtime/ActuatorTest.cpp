// Actuator cells: writing, merging, dropping and shifting samples, clearing, and frame sizes.
#include "ClockFixture.h"

#include "engine/runtime/Actuator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using namespace Pellora::HapticRenderer;
using RuntimeTests::ManualClock;
using Buffer = std::vector<double>;

// Builds one shared characteristics record with all three capability flags on; the counts pass
// through unchecked, so the FrameBits cases below can feed negative or huge values straight into a
// cell.
std::shared_ptr<const ActuatorCharacteristics> Described(int bands, std::optional<int> points, int transients,
                                                         int protocol = PointStream)
{
    auto c = std::make_shared<ActuatorCharacteristics>();
    c->m_protocol = protocol;
    c->m_bands = bands;
    c->m_points = points;
    c->m_maxTransients = transients;
    c->m_hdCapable = c->m_frequencyCapable = c->m_transientCapable = true;
    return c;
}

// Transient buffers hold four values per record with the time first, so this keeps every fourth
// value from index 0.
std::vector<double> Times(const Buffer& records)
{
    std::vector<double> t;
    for (std::size_t i = 0; i < records.size(); i += 4)
        t.push_back(records[i]);
    return t;
}

TEST(Actuator, SetSampleAddsAmplitudesAndKeepsTheHighestFrequency)
{
    Actuator a(100.0, true, true, true, SampleRateStream);
    // Index 5 on an empty buffer does not pad with zeros: the value lands at index 0, so the
    // buffer has one element.
    EXPECT_TRUE(a.SetSample(5, 0.3, AmplitudeBuffer)); // past the end: appended
    EXPECT_EQ(a.GetBuffer(AmplitudeBuffer), Buffer({0.3}));
    // Amplitudes are summed into the existing sample: 0.3 + 0.2 gives 0.5.
    EXPECT_TRUE(a.SetSample(0, 0.2, AmplitudeBuffer));
    EXPECT_DOUBLE_EQ(a.GetBuffer(AmplitudeBuffer)[0], 0.5);

    // Frequencies keep the larger value: 120 stays after 80 arrives, and 150 replaces 120.
    EXPECT_TRUE(a.SetSample(0, 120.0, FrequencyBuffer));
    EXPECT_TRUE(a.SetSample(0, 80.0, FrequencyBuffer));
    EXPECT_EQ(a.GetBuffer(FrequencyBuffer), Buffer({120.0}));
    EXPECT_TRUE(a.SetSample(0, 150.0, FrequencyBuffer));
    EXPECT_EQ(a.GetBuffer(FrequencyBuffer), Buffer({150.0}));

    // SetSample refuses the transient buffer, any type outside 0 to 2 and a negative index, each
    // returning false without touching the buffer.
    EXPECT_FALSE(a.SetSample(0, 1.0, TransientBuffer));
    EXPECT_FALSE(a.SetSample(0, 1.0, 3));
    EXPECT_FALSE(a.SetSample(-1, 1.0, AmplitudeBuffer)); // never writes before the buffer
    EXPECT_EQ(a.GetBuffer(AmplitudeBuffer), Buffer({0.5}));
    EXPECT_TRUE(a.GetBuffer(TransientBuffer).empty());
    EXPECT_THROW(a.GetBuffer(3), std::out_of_range);
    EXPECT_THROW(a.GetBuffer(-1), std::out_of_range);
}

TEST(Actuator, MergeRenderedKeepsTransientRecordsInTimeOrder)
{
    Actuator a(Described(1, 2, 1));
    // Transient records are merged by time rather than appended: 0.01 goes before the buffered
    // 0.02, and 0.03 goes after it.
    EXPECT_TRUE(a.MergeRendered({0.02, 0.5, 100, 0}, TransientBuffer));
    EXPECT_TRUE(a.MergeRendered({0.01, 0.1, 100, 0, 0.03, 0.3, 100, 0}, TransientBuffer));
    EXPECT_EQ(Times(a.GetBuffer(TransientBuffer)), (std::vector<double>{0.01, 0.02, 0.03}));

    // A new record goes after every buffered record with the same time.
    EXPECT_TRUE(a.MergeRendered({0.02, 0.9, 100, 1}, TransientBuffer));
    // After the tie at 0.02 the new record starts at index 8, so the older 0.02 record with
    // amplitude 0.5 stays first.
    const Buffer& t = a.GetBuffer(TransientBuffer);
    ASSERT_EQ(t.size(), 16u);
    EXPECT_EQ(t[4], 0.02);
    EXPECT_EQ(t[5], 0.5);
    EXPECT_EQ(t[8], 0.02);
    EXPECT_EQ(t[9], 0.9);
    EXPECT_EQ(t[12], 0.03);

    // New records are consumed in their given order; the scan never goes back.
    Actuator b(Described(1, 2, 1));
    b.MergeRendered({0.02, 0, 0, 0}, TransientBuffer);
    // The scan starts after the place of the previous new record, so 0.01, coming after 0.03, is
    // appended at the end instead of moved to the front.
    b.MergeRendered({0.03, 0, 0, 0, 0.01, 0, 0, 0}, TransientBuffer);
    EXPECT_EQ(Times(b.GetBuffer(TransientBuffer)), (std::vector<double>{0.02, 0.03, 0.01}));
    // 0.0 lands at the front; 0.025 then scans on from there and lands between 0.02 and 0.03,
    // while the out-of-order 0.01 stays last.
    b.MergeRendered({0.0, 0, 0, 0, 0.025, 0, 0, 0}, TransientBuffer);
    EXPECT_EQ(Times(b.GetBuffer(TransientBuffer)), (std::vector<double>{0.0, 0.02, 0.025, 0.03, 0.01}));

    // Refusals leave the buffer as it was; amplitude lists replace the buffer.
    const Buffer before = a.GetBuffer(TransientBuffer);
    // Six values are not a whole number of four-value records, so the merge is refused.
    EXPECT_FALSE(a.MergeRendered({1, 2, 3, 4, 5, 6}, TransientBuffer));
    EXPECT_FALSE(a.MergeRendered({}, TransientBuffer));
    EXPECT_EQ(a.GetBuffer(TransientBuffer), before);
    // For the amplitude buffer a merge overwrites: after the six-value list, {7} leaves exactly
    // one sample.
    EXPECT_TRUE(a.MergeRendered({1, 2, 3, 4, 5, 6}, AmplitudeBuffer));
    EXPECT_TRUE(a.MergeRendered({7}, AmplitudeBuffer));
    EXPECT_EQ(a.GetBuffer(AmplitudeBuffer), Buffer({7}));
    EXPECT_FALSE(a.MergeRendered({}, AmplitudeBuffer));
    EXPECT_EQ(a.GetBuffer(AmplitudeBuffer), Buffer({7}));

    EXPECT_TRUE(Actuator::DiscardRendered({}));
    EXPECT_FALSE(Actuator::DiscardRendered({1, 2}));
    // Together these two calls grow the transient buffer by one four-value record, from 16 to 20
    // values.
    EXPECT_TRUE(a.AddRendered({1, 2}, TransientBuffer, false));
    EXPECT_TRUE(a.AddRendered({0.5, 1, 1, 1}, TransientBuffer, true));
    EXPECT_EQ(a.GetBuffer(TransientBuffer).size(), 20u);
}

TEST(Actuator, ClearOutputBuffersKeepsEventRenderDataUnlessForced)
{
    // An unforced clear keeps the buffers only for EventRender, but resets the priority to -1 for
    // every protocol.
    for (int protocol : {SampleRateStream, EventRender, PointStream}) {
        Actuator a(100.0, false, false, true, protocol);
        a.SetSample(0, 0.5, AmplitudeBuffer);
        a.SetSample(0, 90.0, FrequencyBuffer);
        a.MergeRendered({0.0, 1, 1, 1}, TransientBuffer);
        a.m_priority = 7;
        a.ClearOutputBuffers(false);
        EXPECT_EQ(a.m_priority, -1);
        const bool kept = protocol == EventRender;
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(a.GetBuffer(t).empty(), !kept) << protocol << " " << t;
        a.ClearOutputBuffers(true);
        for (int t = 0; t < 3; ++t)
            EXPECT_TRUE(a.GetBuffer(t).empty());
    }
}

TEST(Actuator, EraseSamplesAndShiftTransients)
{
    Actuator a(Described(1, 4, 1));
    a.MergeRendered({1, 2, 3, 4}, AmplitudeBuffer);
    a.MergeRendered({10, 20}, FrequencyBuffer);
    // EraseSamples drops the count from the front of the amplitude buffer and returns what is
    // left: {1,2,3,4} becomes {2,3,4}, so 3, and the frequency buffer loses the same count,
    // {10,20} becoming {20}.
    EXPECT_EQ(a.EraseSamples(1), 3);
    EXPECT_EQ(a.GetBuffer(AmplitudeBuffer), Buffer({2, 3, 4}));
    EXPECT_EQ(a.GetBuffer(FrequencyBuffer), Buffer({20}));
    EXPECT_EQ(a.EraseSamples(-4), 3); // a negative count drops nothing
    // Dropping 2 from {2,3,4} leaves {4}; the frequency buffer holds one sample, fewer than 2, so
    // it is emptied.
    EXPECT_EQ(a.EraseSamples(2), 1);
    EXPECT_TRUE(a.GetBuffer(FrequencyBuffer).empty()); // shorter frequency buffer emptied
    a.MergeRendered({5}, FrequencyBuffer);
    EXPECT_EQ(a.EraseSamples(1), 0); // the whole length: both emptied
    EXPECT_TRUE(a.GetBuffer(FrequencyBuffer).empty());

    a.MergeRendered({0.01, 1, 1, 1, 0.05, 2, 2, 2}, TransientBuffer);
    // Each record's time moves back by 0.02: 0.05 becomes 0.03, and the 0.01 record, which would
    // fall below zero, is dropped, leaving one four-value record.
    a.ShiftTransients(0.02);
    const Buffer& t = a.GetBuffer(TransientBuffer);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_NEAR(t[0], 0.03, 1e-12);
    EXPECT_EQ(t[1], 2);
    // Three values are not a whole record, and even a zero shift then clears the buffer.
    a.SetBuffer(TransientBuffer, {1, 2, 3});
    a.ShiftTransients(0.0);
    EXPECT_TRUE(a.GetBuffer(TransientBuffer).empty());
    EXPECT_FALSE(a.SetBuffer(3, {1}));
}

TEST(Actuator, AdvanceTimeDropsWhatWasPlayed)
{
    ManualClock clock(5'000'000);
    // The cell records the manual clock's time at construction, 5 s, and AdvanceTime measures
    // later instants against it.
    Actuator a(100.0, false, false, true, EventRender); // reference time 5 s
    EXPECT_EQ(a.m_referenceTime.time_since_epoch().count(), 5'000'000);
    const auto at = [](std::int64_t us) { return Clock::TimePoint(std::chrono::microseconds(us)); };

    // No start time yet: nothing counts as elapsed; the start becomes now.
    a.MergeRendered(Buffer(10, 0.5), AmplitudeBuffer);
    // The start is kept in microseconds after the reference: 5'010'000 minus 5'000'000 gives
    // 10'000.
    a.AdvanceTime(at(5'010'000));
    EXPECT_EQ(a.m_startTime, 10'000);
    EXPECT_EQ(a.GetBuffer(AmplitudeBuffer).size(), 10u);

    // 35 ms later: 3 samples at 100 Hz are dropped and the start moves on by exactly 30 ms.
    a.MergeRendered({0.02, 1, 1, 1, 0.05, 1, 1, 1}, TransientBuffer);
    // Elapsed is 45'000 minus 10'000, 35 ms; at 100 Hz three whole 10 ms samples go, so the start
    // moves 30 ms to 40'000, while transients shift by the full 35 ms: 0.02 falls below zero and
    // is dropped, and 0.05 becomes 0.015.
    a.AdvanceTime(at(5'045'000));
    EXPECT_EQ(a.GetBuffer(AmplitudeBuffer).size(), 7u);
    EXPECT_EQ(a.m_startTime, 40'000);
    ASSERT_EQ(a.GetBuffer(TransientBuffer).size(), 4u);
    EXPECT_NEAR(a.GetBuffer(TransientBuffer)[0], 0.015, 1e-12);

    // Everything played: the start becomes now.
    a.AdvanceTime(at(6'000'000));
    // 6'000'000 is 960 ms after the start, more than the seven buffered 10 ms samples, so all are
    // dropped and the start snaps to now, 1'000'000, instead of advancing by the played span.
    EXPECT_TRUE(a.GetBuffer(AmplitudeBuffer).empty());
    EXPECT_EQ(a.m_startTime, 1'000'000);

    // A clock that went backwards counts as no time.
    a.MergeRendered(Buffer(3, 0.1), AmplitudeBuffer);
    // 5'500'000 lies before the 6 s start, so nothing is dropped, yet the start is still reset to
    // now, 500'000.
    a.AdvanceTime(at(5'500'000));
    EXPECT_EQ(a.GetBuffer(AmplitudeBuffer).size(), 3u);
    EXPECT_EQ(a.m_startTime, 500'000);

    // Absurd spans neither overflow nor crash.
    a.AdvanceTime(at(std::numeric_limits<std::int64_t>::max() / 2));
    EXPECT_TRUE(a.GetBuffer(AmplitudeBuffer).empty());
}

TEST(Actuator, CopiesShareCharacteristicsAndReferenceTime)
{
    ManualClock clock(42);
    Actuator a(1000.0, true, false, false, SampleRateStream);
    a.SetSample(0, 0.5, AmplitudeBuffer);
    // The copy gets its own buffers, so adding 0.25 in b gives 0.75 there and leaves a at 0.5,
    // while both point to one characteristics object.
    Actuator b = a;
    b.SetSample(0, 0.25, AmplitudeBuffer);
    EXPECT_EQ(a.SharedCharacteristics(), b.SharedCharacteristics());
    EXPECT_EQ(a.m_referenceTime, b.m_referenceTime);
    EXPECT_EQ(a.GetBuffer(AmplitudeBuffer), Buffer({0.5}));
    EXPECT_EQ(b.GetBuffer(AmplitudeBuffer), Buffer({0.75}));

    // Cells of explicit parameters: 0 Hz range, no points, the reference time of their making.
    const ActuatorCharacteristics& c = a.Characteristics();
    EXPECT_EQ(c.m_frequencyMin, 0);
    EXPECT_EQ(c.m_frequencyMax, 0);
    EXPECT_EQ(c.m_frequencyResonance, 0);
    EXPECT_FALSE(c.m_points.has_value());
    // For a cell of explicit parameters the discretisation value is its sample rate; for a
    // described cell it is the point count, and 0 without points.
    EXPECT_EQ(c.GetDiscretisationValue(), 1000.0);
    EXPECT_EQ(Actuator().m_referenceTime.time_since_epoch().count(), 0);
    EXPECT_EQ(Actuator(Described(1, 3, 1)).Characteristics().GetDiscretisationValue(), 3.0);
    EXPECT_EQ(Actuator(Described(1, std::nullopt, 1)).Characteristics().GetDiscretisationValue(), 0.0);
}

TEST(Actuator, FrameBits)
{
    // Each band costs points x 13 + 1 bits and each transient 21: one band of 4 points with one
    // transient is 53 + 21 = 74, two of each is 106 + 42 = 148.
    EXPECT_EQ(Actuator(Described(1, 4, 1)).FrameBits(), 74);
    EXPECT_EQ(Actuator(Described(2, 4, 2)).FrameBits(), 148);
    // Without points a band costs only its flag bit, so two bands and no transients give 2; with 3
    // points, (39 + 1) x 2 + 42 = 122.
    EXPECT_EQ(Actuator(Described(2, std::nullopt, 0)).FrameBits(), 2);
    EXPECT_EQ(Actuator(Described(2, 3, 2)).FrameBits(), 122);
    // Negative counts reserve nothing rather than a negative size.
    EXPECT_EQ(Actuator(Described(-1, 4, -2)).FrameBits(), 0);
    // A negative point count leaves only the band flag, 1 bit, and negative band and transient
    // counts give 0.
    EXPECT_EQ(Actuator(Described(1, -4, 0)).FrameBits(), 1);
    // Explicit cells keep the unlimited transient count, which counts as the one a frame carries.
    Actuator explicitCell(100.0, true, true, true, SampleRateStream);
    EXPECT_EQ(explicitCell.Characteristics().m_maxTransients, std::numeric_limits<int>::max());
    // The transients a frame carries are capped, so the unlimited maximum counts as 1: one band
    // flag plus 21 bits.
    EXPECT_EQ(explicitCell.FrameTransients(), 1);
    EXPECT_EQ(explicitCell.FrameBits(), 1 + 21);
    // Never wrapped, whatever the counts.
    EXPECT_EQ(Actuator(Described(std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 5)).FrameBits(),
              std::numeric_limits<int>::max());
}

TEST(Actuator, RenderingNeedFollowsTheCapabilityFlags)
{
    struct Case { bool hd, frequency, transients; int need; bool waveform, renders; };
    // Each row pins, for one combination of hd, frequency and transient flags, the need value and
    // which renderers are on; RendersWaveform holds only with hd and no frequency,
    // RendersFrequency only with both.
    const Case cases[] = {
        {false, false, false, 1, false, false}, {false, true, false, 1, false, false},
        {false, false, true, 2, false, false},  {false, true, true, 2, false, false},
        {true, false, false, 3, true, false},   {true, false, true, 4, true, false},
        {true, true, false, 11, false, true},   {true, true, true, 22, false, true},
    };
    for (const Case& c : cases) {
        const Actuator a(48000.0, c.hd, c.frequency, c.transients, SampleRateStream);
        EXPECT_EQ(a.RenderingNeed(), c.need);
        EXPECT_EQ(a.RendersWaveform(), c.waveform);
        EXPECT_EQ(a.RendersFrequency(), c.renders);
        EXPECT_EQ(a.RendersTransients(), c.transients);
    }
}

} // namespace
