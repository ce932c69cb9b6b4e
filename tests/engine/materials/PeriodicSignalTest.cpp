// Periodic signals: every waveform at hand-computed points, the amplitude gate, clamping, the
// fall-back to the signal's own frequency and the end of that fall-back without any frequency.
#include "engine/materials/PeriodicSignal.h"
#include "engine/materials/Sentinels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Pellora::HapticRenderer;

PeriodicSignal Make(int type, double frequency, double amplitude, double phase = 0.0,
                    double offset = 0.0)
{
    PeriodicSignal s(frequency, amplitude, type);
    s.m_phase = phase;
    s.m_verticalOffset = offset;
    return s;
}

struct WaveCase { int type; double frequency, amplitude, phase, offset, t, expected; };

TEST(PeriodicSignal, Waveforms)
{
    const double halfPi = kPi / 2;
    const WaveCase cases[] = {
        {1, 1, 1, 0, 0, 0.25, 1.0},
        {1, 1, 1, 0, 0, 0.125, std::sqrt(0.5)},
        {1, 1, 1, halfPi, 0, 0.0, 1.0},
        {1, 1, 1, 0, 0.5, 0.25, 1.0},     // clamped
        {1, 1, 0.5, 0, -0.25, 0.75, -0.75},
        {2, 2, 0.5, 0, 0, 0.1, 0.5},
        {2, 2, 0.5, 0, 0, 0.3, -0.5},
        {2, 2, 0.5, 0, 0, 0.0, 0.0},      // exactly at the zero crossing
        {3, 2, 1, 0, 0, 0.0, 0.0},
        {3, 2, 1, 0, 0, 0.125, 1.0},
        {3, 2, 1, 0, 0, 0.25, 0.0},
        {3, 2, 1, 0, 0, 0.375, -1.0},
        {3, 1, 1, 0, 0, 0.1, 0.4},
        {4, 1, 1, 0, 0, 0.0, 0.0},
        {4, 1, 1, 0, 0, 0.25, 0.5},
        {4, 1, 1, 0, 0, 0.5, -1.0},
        {4, 1, 1, 0, 0, 0.75, -0.5},
        {5, 1, 1, 0, 0, 0.0, 0.0},
        {5, 1, 1, 0, 0, 0.25, -0.5},
        {5, 1, 1, 0, 0, 0.5, 1.0},
        {5, 1, 1, 0, 0, 0.75, 0.5},
        {0, 3, 0.7, 0, 0.1, 0.4, 0.8},
        {9, 1, 1, 0, 0.3, 0.2, 0.3},      // no waveform: the offset alone
        {-1, 1, 1, 0, 2.0, 0.2, 1.0},
        {1, 1, 0.005, 0, 0.8, 0.2, 0.0},  // amplitude gate: not even the offset
        {0, 1, -0.005, 0, 0.8, 0.2, 0.0},
        {4, 1, 0.01, 0, 0, 0.25, 0.005},  // at the gate's edge the wave sounds
    };
    for (const WaveCase& c : cases) {
        const PeriodicSignal s = Make(c.type, c.frequency, c.amplitude, c.phase, c.offset);
        EXPECT_NEAR(s.Evaluate(c.t), c.expected, 1e-12)
            << "type " << c.type << " f " << c.frequency << " t " << c.t;
    }
    const PeriodicSignal silent;
    EXPECT_DOUBLE_EQ(silent.m_frequency, 1.0);
    EXPECT_EQ(silent.m_signalType, SignalSine);
    for (double t : {0.0, 0.25, 0.7})
        EXPECT_EQ(silent.Evaluate(t), 0.0);
    for (double t : {0.0, 0.3, -2.0})
        EXPECT_EQ(constantSignal.Evaluate(t), 1.0);
}

TEST(PeriodicSignal, DrivenFrequencyAndFallBacks)
{
    const PeriodicSignal sine = Make(1, 2, 1, 0.4);
    // A driven frequency and phase replace the signal's own.
    EXPECT_NEAR(sine.EvaluateAt(0.01, 50, 0.3), std::sin(kTwoPi * 50 * 0.01 + 0.3), 1e-12);
    EXPECT_NEAR(sine.Evaluate(0.01, 50), std::sin(kTwoPi * 50 * 0.01 + 0.4), 1e-12);
    // No usable driven frequency: own frequency and own phase, the phase argument ignored.
    for (double f : {-999.0, -1.0, 0.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_NEAR(sine.EvaluateAt(0.1, f, 3.0), std::sin(kTwoPi * 2 * 0.1 + 0.4), 1e-12) << f;

    // Neither frequency usable: the wave held at its own phase, whatever t, and the call ends.
    struct HeldCase { int type; double ownFrequency, phase, expected; };
    const HeldCase held[] = {
        {1, 0.0, kPi / 2, 1.0},
        {1, -5.0, 0.0, 0.0},
        {2, 0.0, kPi / 2, 1.0},
        {2, -1.0, -kPi / 2, -1.0},
        {4, 0.0, kPi / 2, 0.5},
        {3, std::nan(""), kPi / 2, 1.0},
        {1, -std::numeric_limits<double>::infinity(), 3 * kPi / 2, -1.0},
    };
    for (const HeldCase& c : held) {
        const PeriodicSignal s = Make(c.type, c.ownFrequency, 1.0, c.phase);
        for (double t : {0.0, 0.37, 12.0}) {
            EXPECT_NEAR(s.Evaluate(t), c.expected, 1e-12) << c.type << " " << c.ownFrequency;
            EXPECT_NEAR(s.EvaluateAt(t, -999.0, 1.0), c.expected, 1e-12);
        }
    }
    // The gate and the clamp still apply.
    EXPECT_EQ(Make(1, 0.0, 0.001, kPi / 2, 0.4).Evaluate(1.0), 0.0);
    EXPECT_EQ(Make(0, 0.0, 0.9, 0.0, 0.5).Evaluate(1.0), 1.0);
}

TEST(PeriodicSignal, CurveQueriesSplitAndSign)
{
    PeriodicSignal s = Make(1, 3, 0.6, 1.0);
    EXPECT_EQ(s.GetMeanValue(0.2, true, 0), kNoValue);
    EXPECT_EQ(s.GetLinearValue(0.2, false, 0), 0.6);
    EXPECT_EQ(s.GetType(), 0);
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_EQ(s.GetFrequency(), 3.0);
    s.SetPhase(1.0);
    EXPECT_EQ(s.GetPhase(), 1.0);

    const std::vector<CurvePtr> parts = s.Split(0.3);
    ASSERT_EQ(parts.size(), 2u);
    const auto& a = dynamic_cast<const PeriodicSignal&>(*parts[0]);
    const auto& b = dynamic_cast<const PeriodicSignal&>(*parts[1]);
    EXPECT_DOUBLE_EQ(a.m_phase, 1.0);
    EXPECT_DOUBLE_EQ(b.m_phase, 1.3);
    EXPECT_EQ(b.m_frequency, 3.0);
    EXPECT_EQ(b.m_amplitude, 0.6);

    EXPECT_EQ(Sign(2.0), 1);
    EXPECT_EQ(Sign(-0.1), -1);
    EXPECT_EQ(Sign(0.0), 0);
    EXPECT_EQ(Sign(-0.0), 0);
    EXPECT_EQ(Sign(std::nan("")), 0);
}

} // namespace

#include "engine/materials/AnimationCurve.h"
#include "engine/materials/Transient.h"

namespace {

// Infinite abscissae, lengths and keys give silence, never a value outside [-1, 1].
TEST(UnitClamp, NonFiniteValuesNeverEscape)
{
    const double inf = std::numeric_limits<double>::infinity();
    const PeriodicSignal sine(1.0, 1.0, SignalSine);
    const double pairs[] = {0.0, 0.0, 1.0, inf};
    const AnimationCurve curve(pairs, 4, 0.0, 1.0);
    const Transient simple(TransientSimple);
    const double values[] = {
        sine.Evaluate(inf),
        sine.EvaluateAt(0.1, 1e-310, 1.0),
        curve.Evaluate(0.5),
        simple.Evaluate(0.0, 0.0, true),
    };
    for (const double v : values) {
        EXPECT_FALSE(std::isnan(v));
        EXPECT_GE(v, -1.0);
        EXPECT_LE(v, 1.0);
    }
}

} // namespace
