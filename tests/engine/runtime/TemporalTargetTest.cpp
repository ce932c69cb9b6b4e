// Sample clocks: the tolerance, index lookup, the fill modes and clock updates.
#include "BufferExpect.h"

#include "engine/runtime/TemporalTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Pellora::HapticRenderer;
using namespace RuntimeTests;

namespace {

using Times = std::vector<double>;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

Times Fill(double scale, double previous, double time, double rate, double span, bool slope, int mode, bool longSpan)
{
    Times out{42.0}; // replaced, never appended to
    FillSampleTimes(out, scale, previous, time, rate, span, slope, mode, longSpan);
    return out;
}

} // namespace

TEST(SampleTimes, AlmostEqualIsAbsolute)
{
    EXPECT_TRUE(AlmostEqual(0.1 + 0.2, 0.3, 100));
    EXPECT_TRUE(AlmostEqual(1.0, 1.0 + 2e-14, 100));
    EXPECT_FALSE(AlmostEqual(1.0, 1.0 + 3e-14, 100));
    EXPECT_FALSE(AlmostEqual(1e6, 1e6 + 1e-9, 100)); // the tolerance does not grow with the values
    EXPECT_FALSE(AlmostEqual(kNaN, kNaN, 100));
    EXPECT_EQ(Slope(3, 1, 2, 2), 0.0);
    EXPECT_EQ(Slope(3, 1, 4, 2), 1.0);
    EXPECT_EQ(CombineSlope(0.5, 0.25), 3.0);
    EXPECT_EQ(Difference(3, 1), 2.0);
}

TEST(SampleTimes, TimeToSampleIndex)
{
    Times ten(10, 0.0);
    EXPECT_EQ(TimeToSampleIndex(0.5, {}, 0.4, 100), -1);
    EXPECT_EQ(TimeToSampleIndex(0.5, ten, 0.4, 100), 10); // the count: no sample, not -1
    EXPECT_EQ(TimeToSampleIndex(0.5, ten, 0.4, 0), 9);
    EXPECT_EQ(TimeToSampleIndex(0.5, ten, 0.4, 1e-15), 9); // within the tolerance of 0
    EXPECT_EQ(TimeToSampleIndex(0.511, ten, 0.4, 100), -1); // 11 > 10
    EXPECT_EQ(TimeToSampleIndex(0.39, ten, 0.4, 100), -1);
    // Halves go away from zero: 2.5 -> 3, and -0.5 -> -1 which is refused.
    EXPECT_EQ(TimeToSampleIndex(2.5, ten, 0.0, 1), 3);
    EXPECT_EQ(TimeToSampleIndex(-0.5, ten, 0.0, 1), -1);
    EXPECT_EQ(TimeToSampleIndex(-0.4, ten, 0.0, 1), 0);
    // Nothing outside the int range or undefined reaches a conversion.
    EXPECT_EQ(TimeToSampleIndex(1e300, ten, 0.0, 1e300), -1);
    EXPECT_EQ(TimeToSampleIndex(kNaN, ten, 0.0, 1), -1);
    EXPECT_EQ(TimeToSampleIndex(kInf, ten, 0.0, 1), -1);
    EXPECT_EQ(TimeToSampleIndex(1.0, ten, 0.0, kInf), -1);
}

TEST(SampleTimes, EvenModes)
{
    ExpectBuffer(Fill(1, 0, 2.0, 100, 0.03, false, 0, true), {2.0, 2.01, 2.02, 2.03, 2.04, 2.05});
    ExpectBuffer(Fill(1, 0, 2.0, 100, 0.03, false, 1, true), {2.0, 2.01, 2.02, 2.03, 2.04, 2.05});
    // Too short a span, or a long one under the long-span rule, takes the 0.04 s window.
    EXPECT_EQ(Fill(1, 0, 2.0, 100, 0.0005, false, 0, true).size(), 8u);
    EXPECT_EQ(Fill(1, 0, 2.0, 100, 0.2, false, 0, true).size(), 8u);
    EXPECT_EQ(Fill(1, 0, 2.0, 100, 0.2, false, 0, false).size(), 40u);
    // Slope tracking: steps scaled by the scale from the previous position; a span of 0 or less
    // takes the window.
    ExpectBuffer(Fill(0.5, 1.0, 9.0, 100, 0.02, true, 0, true), {1.0, 1.005, 1.01, 1.015});
    EXPECT_EQ(Fill(0.5, 1.0, 9.0, 100, 0.0, true, 0, true).size(), 8u);
    EXPECT_EQ(Fill(0.5, 1.0, 9.0, 100, 0.0005, true, 0, true).size(), 0u); // 0.1 sample
    // Rates and spans that count no sample, or an uncountable number, give none.
    for (double rate : {0.0, -100.0, kNaN, kInf})
        EXPECT_TRUE(Fill(1, 0, 2.0, rate, 0.03, false, 0, true).empty()) << rate;
    EXPECT_TRUE(Fill(1, 0, 2.0, 100, kInf, false, 0, false).empty());
    EXPECT_TRUE(Fill(1, 0, 2.0, 1e300, 0.03, false, 0, false).empty());
    EXPECT_TRUE(Fill(1, 0, 2.0, 100, 0.03, false, 3, true).empty());
    EXPECT_TRUE(Fill(1, 0, 2.0, 100, 0.03, false, -1, true).empty());
}

TEST(SampleTimes, PointMode)
{
    ExpectBuffer(Fill(1, 0, 1.0, 4, 0.03, false, 2, true), {1.0, 1.02, 1.04, 1.06});
    ExpectBuffer(Fill(1, 0, 1.0, 2, 0.03, false, 2, true), {1.0, 1.03});
    ExpectBuffer(Fill(1, 0, 1.0, 1, 0.03, false, 2, true), {1.0});
    ExpectBuffer(Fill(1, 0, 1.0, 0, 0.03, false, 2, true), {1.0});
    ExpectBuffer(Fill(1, 0, 1.0, 3, 0.0, false, 2, true), {1.0, 1.04, 1.08}); // window 0.04, doubled
    ExpectBuffer(Fill(2, 0, 1.0, 3, 0.03, true, 2, true), {1.0, 1.06, 1.12}); // scaled
    EXPECT_TRUE(Fill(1, 0, 1.0, kInf, 0.03, false, 2, true).empty());
}

TEST(SampleTimes, UpdateTemporalTargetVibration)
{
    TemporalTarget clock;
    double span = -1;
    // A fresh clock at time 0: the 0.04 s window, doubled.
    ASSERT_TRUE(UpdateTemporalTarget(100, 0.0, false, 0, 0.0, clock, &span));
    EXPECT_EQ(clock.m_sampleTimes.size(), 8u);
    EXPECT_EQ(span, -1); // only point mode reports a span
    EXPECT_EQ(clock.m_lastTime, 0.0);
    EXPECT_EQ(clock.m_scale, 1.0);
    EXPECT_EQ(clock.m_rate, 100.0);
    // 30 ms later: twice the time since the previous frame.
    ASSERT_TRUE(UpdateTemporalTarget(100, 0.03, false, 0, 0.03, clock, &span));
    ExpectBuffer(clock.m_sampleTimes, {0.03, 0.04, 0.05, 0.06, 0.07, 0.08});

    TemporalTarget points;
    ASSERT_TRUE(UpdateTemporalTarget(4, 1.0, false, 2, 1.0, points, &span));
    EXPECT_NEAR(span, 0.08, 1e-12); // first frame: 1.0 since 0 is over the long-span limit
    ASSERT_TRUE(UpdateTemporalTarget(4, 1.03, false, 2, 1.03, points, &span));
    ExpectBuffer(points.m_sampleTimes, {1.03, 1.05, 1.07, 1.09});
    EXPECT_NEAR(span, 0.06, 1e-12);

    // No times: false, and the clock keeps its last time, scale and rate.
    EXPECT_FALSE(UpdateTemporalTarget(100, 5.0, false, 7, 5.0, points, &span));
    EXPECT_TRUE(points.m_sampleTimes.empty());
    EXPECT_EQ(points.m_lastTime, 1.03);
    EXPECT_EQ(points.m_rate, 4.0);
    EXPECT_EQ(points.m_lastTransientTime, kNoTransientTime);
}

TEST(SampleTimes, UpdateTemporalTargetSlopeTracking)
{
    TemporalTarget clock;
    clock.m_sampleTimes = {0.0, 0.1, 0.2, 0.3};
    clock.m_lastTime = 1.0;
    clock.m_rate = 100.0;
    // Time 1.01: index round(0.01 x 100) = 1, so previous = 0.1; first = 0.
    // scale = (0.5 - 0) / (1.01 - 1.0) + 10 x (0.5 - 0.1) = 50 + 4.
    ASSERT_TRUE(UpdateTemporalTarget(100, 1.01, true, 0, 0.5, clock));
    const double scale = (0.5 - 0.0) / (1.01 - 1.0) + 10 * (0.5 - 0.1);
    EXPECT_EQ(clock.m_scale, scale);
    // Span = time - first = 1.01: no long-span rule with slope tracking, so 202 times from 0.1.
    ASSERT_EQ(clock.m_sampleTimes.size(), 202u);
    EXPECT_EQ(clock.m_sampleTimes[0], 0.1);
    EXPECT_EQ(clock.m_sampleTimes[1], scale * 1 / 100 + 0.1);
}

TEST(SampleTimes, CreateSampleTimesAndCompletedLoops)
{
    ExpectBuffer(CreateSampleTimes(100, 0.5, 0.56, false, false), {0.5, 0.51, 0.52, 0.53, 0.54, 0.55});
    EXPECT_TRUE(CreateSampleTimes(100, 0.5, 0.4, false, false).empty());
    EXPECT_EQ(CreateSampleTimes(100, 0.5, 0.5, false, false).size(), 8u); // half span below 0.001
    EXPECT_EQ(CreateSampleTimes(100, 0.0, 2.0, false, false).size(), 200u);
    EXPECT_TRUE(CreateSampleTimes(100, 0.0, kInf, false, false).empty());

    EXPECT_EQ(CompletedLoops(1.25, 0.5), 2);
    EXPECT_EQ(CompletedLoops(0.49, 0.5), 0);
    EXPECT_EQ(CompletedLoops(-0.1, 0.5), -1);
    // Lengths of 0 or below and quotients that are no finite int count as none.
    for (double length : {0.0, -1.0, kNaN})
        EXPECT_EQ(CompletedLoops(1.0, length), 0) << length;
    EXPECT_EQ(CompletedLoops(1e300, 1e-10), 0);
    EXPECT_EQ(CompletedLoops(-1e300, 1e-10), 0);
    EXPECT_EQ(CompletedLoops(kInf, 1.0), 0);
    EXPECT_EQ(CompletedLoops(kNaN, 1.0), 0);
    EXPECT_EQ(CompletedLoops(5.0, kInf), 0);
}
