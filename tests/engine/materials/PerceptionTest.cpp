// Perceptions: priority mixing, the transient override, post-processing, looping in single
// precision, frequencies, transient queries, maximum and the ends of walks over bad lengths.
#include "engine/materials/Perception.h"
#include "engine/materials/Sentinels.h"

#include "ModelBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace Pellora::HapticRenderer;
using namespace ModelBuilders;



// A note whose HD value is its envelope times a 1 Hz sine (no course, no carrier).
Note Sine1Hz(double start, double length, double envelope)
{
    return Note(start, length, Effect(Keys({{0, envelope}}), nullptr), 1);
}

TEST(Perception, PrioritiesMix)
{
    struct Case { int first, second; double expected; };
    const Case cases[] = {{1, 1, 0.7}, {2, 1, 0.4}, {1, 2, 0.3}, {3, 3, 0.7}};
    for (const Case& c : cases) {
        const Perception p = With({Melody(), Of({Flat(0, 1, 0.3, 100, c.first)}),
                                   Of({Flat(0, 1, 0.4, 100, c.second)})});
        EXPECT_DOUBLE_EQ(p.Evaluate(0.5, 1.0, false, true, true), c.expected)
            << c.first << " " << c.second;
    }
    // A muted melody counts as silent and leaves the priority alone.
    Perception muted = With({Melody(), Of({Flat(0, 1, 0.3, 100, 0)}), Of({Flat(0, 1, 0.4, 100, 1)})});
    muted.m_melodies[1].m_mute = true;
    EXPECT_DOUBLE_EQ(muted.Evaluate(0.5, 1.0, false, true, true), 0.4);
}

TEST(Perception, TransientTrackOverrides)
{
    Perception p = With({Of({Flat(0, 1, 0.8, 300, 1)}, 1.5), Of({Flat(0, 1, 0.6, 100)})});
    p.m_gain = 0.5;
    p.m_maximum = 2.0;
    // Melody 0 answers alone: melody gain, perception gain and intensity; no maximum, no clamp.
    EXPECT_DOUBLE_EQ(p.Evaluate(0.5, 2.0, false, true, true), 0.8 * 1.5 * 0.5 * 2.0);
    // Not asked: melody 0 is skipped; 0.6 × 2 / 2 × 0.5.
    EXPECT_DOUBLE_EQ(p.Evaluate(0.5, 2.0, false, false, true), 0.3);
    EXPECT_EQ(p.EvaluateMelodies(0.5, false, true, 2.0), (std::vector<double>{0.8 * 1.5 * 0.5 * 2.0}));
    EXPECT_EQ(p.EvaluateMelodies(0.5, false, false, 1.0), (std::vector<double>{0.3}));
    // Frequencies: melody 0 still counts in the mean; it alone answers the list.
    EXPECT_DOUBLE_EQ(p.GetFrequency(0.5, true, false), 200.0);
    EXPECT_EQ(p.GetFrequencies(0.5, true, true), (std::vector<double>{300.0}));
    EXPECT_EQ(p.GetFrequencies(0.5, true, false), (std::vector<double>{100.0}));
    // Melody 0 silent at t: the others mix.
    EXPECT_DOUBLE_EQ(p.Evaluate(1.5, 1.0, false, true, true), 0.0);
    p.m_melodies[1].m_notes.push_back(Flat(1, 1, 0.5, 150));
    EXPECT_DOUBLE_EQ(p.Evaluate(1.5, 1.0, false, true, true), 0.125);
    EXPECT_DOUBLE_EQ(p.GetFrequency(1.5, true, true), 150.0);
}

TEST(Perception, PostProcessing)
{
    // Two melodies at -0.8 (HD, the 1 Hz carrier's trough) sum to -1.6, which becomes 0 first.
    for (int method : {0, 1, 3}) {
        Perception p = With({Melody(), Of({Sine1Hz(0, 1, 0.8)}), Of({Sine1Hz(0, 1, 0.8)})});
        p.m_signalEvaluationMethod = method;
        EXPECT_NEAR(p.Evaluate(0.75, 1.0, true, true, true), 0.0, 1e-12) << method;
    }
    struct Case { int method; double envelope, t, expected; };
    const Case cases[] = {
        {0, 0.5, 0.75, 0.0},   // ClipNegatives
        {1, 0.5, 0.75, 0.5},   // AbsoluteValue
        {3, 0.5, 0.75, -0.5},  // PlainSum
        {7, 0.5, 0.75, -0.5},  // unknown: unchanged
        {2, 1.0, 0.75, 0.0},   // HalfOffset of -1
        {2, 1.0, 1.5, 0.5},    // of 0 (no note)
        {2, 1.0, 0.25, 1.0},   // of 1
    };
    for (const Case& c : cases) {
        Perception p = With({Melody(), Of({Sine1Hz(0, 1, c.envelope)})});
        p.m_signalEvaluationMethod = c.method;
        if (c.method == 2)
            p.m_gain = 0.3; // HalfOffset ignores the gain
        EXPECT_NEAR(p.Evaluate(c.t, 1.0, true, true, true), c.expected, 1e-12) << c.method;
    }
    // Maximum and clamp.
    Perception p = With({Melody(), Of({Flat(0, 1, 0.8, 1)}), Of({Flat(0, 1, 0.6, 1)})});
    p.m_gain = 0.5;
    EXPECT_DOUBLE_EQ(p.Evaluate(0.5, 1.0, false, true, true), 0.5);
    EXPECT_DOUBLE_EQ(p.Evaluate(0.5, 1.0, false, true, false), 0.7);
    p.m_maximum = 2.0;
    EXPECT_DOUBLE_EQ(p.Evaluate(0.5, 1.0, false, true, true), 0.35);
    // A maximum below 0.001 switches everything off: plain sum times intensity.
    p.m_maximum = 0.0005;
    p.m_signalEvaluationMethod = HalfOffset;
    EXPECT_DOUBLE_EQ(p.Evaluate(0.5, 2.0, false, true, true), 2.8);
    EXPECT_TRUE(p.EvaluateMelodies(0.5, false, true, 1.0).empty());
}

TEST(Perception, EvaluateMelodies)
{
    Perception p = With({Melody(), Of({Flat(0, 1, 0.8, 1)}), Of({Flat(0, 1, 0.6, 1)})});
    const std::vector<double> high = p.EvaluateMelodies(0.5, false, true, 1.0);
    ASSERT_EQ(high.size(), 2u);
    EXPECT_DOUBLE_EQ(high[0], 0.8 / 1.4);
    EXPECT_DOUBLE_EQ(high[1], 0.6 / 1.4);
    Perception low = With({Melody(), Of({Flat(0, 1, 0.3, 1)}), Of({Flat(0, 1, 0.4, 1)})});
    EXPECT_EQ(low.EvaluateMelodies(0.5, false, true, 1.0), (std::vector<double>{0.3, 0.4}));
    // Gain and intensity apply to the elements, not to the total; muted melodies are left out.
    low.m_gain = 0.5;
    low.m_melodies[1].m_mute = true;
    std::vector<double> reused = {9, 9, 9};
    low.EvaluateMelodies(0.5, false, true, 2.0, reused);
    EXPECT_EQ(reused, (std::vector<double>{0.4}));
    // HalfOffset transforms each value.
    low.m_signalEvaluationMethod = HalfOffset;
    low.m_melodies[1].m_mute = false;
    const std::vector<double> half = low.EvaluateMelodies(0.5, false, true, 1.0);
    ASSERT_EQ(half.size(), 2u);
    EXPECT_DOUBLE_EQ(half[0], 0.65 * 0.5 / 1.35);
    EXPECT_TRUE(Perception().EvaluateMelodies(0.5, false, true, 1.0).empty());
}

TEST(Perception, LoopingWrapsInSinglePrecision)
{
    Perception p = With({Melody(), Of({Note(0, 0.5, Effect(Keys({{0, 0}, {0.5, 1}}), nullptr), 1)})});
    EXPECT_DOUBLE_EQ(p.GetLength(), 0.55);
    p.SetLoop(true);
    EXPECT_TRUE(p.GetLoop());
    EXPECT_DOUBLE_EQ(p.GetLength(), 0.5);
    // 1.2f mod 0.5f is 0.2000000476837158, not 0.2.
    EXPECT_DOUBLE_EQ(p.Evaluate(1.2, 1.0, false, true, true), 2 * 0.2000000476837158);
    EXPECT_EQ(p.Evaluate(-0.2, 1.0, false, true, true), 0.0); // keeps the sign: no note
    EXPECT_EQ(p.Evaluate(0.5, 1.0, false, true, true), 0.0);  // wraps to 0: the ramp's start
    // Transient queries do not wrap.
    p.m_melodies[0].m_notes.push_back(Burst(0.1, 1));
    EXPECT_EQ(p.CountTransients(1.1, 0.1), 0);
    EXPECT_EQ(p.CountTransients(0.1, 0.1), 1);

    // Lengths: the end of the longest melody, melody 0 included.
    Perception q = With({Of({Burst(0.1, 1)}), Of({Flat(0, 0.201147, 1, 150)})});
    EXPECT_DOUBLE_EQ(q.GetLength(), 0.201147 + 0.05);
    q.m_melodies[0].m_notes[0].m_startingPoint = 0.25;
    EXPECT_DOUBLE_EQ(q.GetLength(), 0.25 + 0.022 + 0.05);
}

TEST(Perception, LengthThatIsZeroOrNotFinite)
{
    // Looping with length 0: the remainder is NaN, no note is found.
    Perception zero = With({Melody(), Of({Flat(0, 0, 1, 100)})});
    zero.SetLoop(true);
    EXPECT_EQ(zero.GetLength(), 0.0);
    EXPECT_EQ(zero.Evaluate(0.3, 1.0, true, true, true), 0.0);
    EXPECT_TRUE(zero.EvaluateMelodies(0.3, true, true, 1.0).empty());
    EXPECT_TRUE(zero.GetFrequencies(0.3, true, true).empty());
    EXPECT_EQ(zero.GetFrequency(0.3, true, true), 0.0);
    EXPECT_EQ(zero.GetMeanFrequency(0.3, true, true), 0.0);
    EXPECT_EQ(zero.ComputeMaximum(1000, true, true), 0.0);
    zero.m_signalEvaluationMethod = HalfOffset;
    EXPECT_EQ(zero.Evaluate(0.3, 1.0, true, true, true), 0.5);

    // A transient of pitch 0 lasts forever: the maximum walk ends at once.
    const double inf = std::numeric_limits<double>::infinity();
    Perception endless = With({Of({Note(0, inf, std::make_shared<Transient>(0), 0)}),
                               Of({Flat(0, 1, 0.5, 100)})});
    EXPECT_EQ(endless.GetLength(), inf);
    EXPECT_EQ(endless.ComputeMaximum(100, true, true), 0.0);
    endless.Normalize(100);
    EXPECT_EQ(endless.m_maximum, 0.0);
    endless.m_melodies[0].m_notes[0].m_length = std::nan("");
    endless.m_maximum = 1.0;
    EXPECT_EQ(endless.GetLength(), 1.05); // NaN never raises the maximum of lengths
    endless.SetLoop(true);
    endless.m_melodies[1].m_notes[0].m_length = inf;
    EXPECT_EQ(endless.ComputeMaximum(100, false, false), 0.0);
    EXPECT_DOUBLE_EQ(endless.Evaluate(7.5, 1.0, false, false, true), 0.5); // t mod ∞ is t

    // A finite length whose sample count is not finite is not walked either.
    const Perception huge = With({Melody(), Of({Flat(0, 1e308, 0.5, 100)})});
    EXPECT_EQ(huge.ComputeMaximum(1000, true, true), 0.0);
}

TEST(Perception, Frequencies)
{
    Perception p = With({Melody(), Of({Flat(0, 1, 1, 150)}), Of({Flat(0.5, 1, 1, 250)})});
    EXPECT_DOUBLE_EQ(p.GetFrequency(0.25, true, true), 150.0);
    EXPECT_DOUBLE_EQ(p.GetFrequency(0.75, true, true), 200.0);
    EXPECT_EQ(p.GetFrequency(3.0, true, true), 0.0);
    EXPECT_EQ(p.GetFrequency(0.25, false, true), 0.0); // no HD: -1 from every note, none counted
    EXPECT_EQ(p.GetFrequencies(0.75, true, true), (std::vector<double>{150.0, 250.0}));
    EXPECT_TRUE(p.GetFrequencies(0.75, false, true).empty());
    EXPECT_DOUBLE_EQ(p.GetMeanFrequency(0.75, true, true), 200.0);
    // Mean frequencies: -1 is left out, a muted melody too.
    EXPECT_DOUBLE_EQ(p.GetMeanFrequency(0.25, true, true), 150.0);
    p.m_melodies[1].m_mute = true;
    EXPECT_DOUBLE_EQ(p.GetMeanFrequency(0.75, true, true), 250.0);
    EXPECT_DOUBLE_EQ(p.GetFrequency(0.75, true, true), 250.0);
    EXPECT_EQ(p.GetMeanFrequency(0.75, false, true), 0.0);
    // A periodic course reports -999 as its mean: counted, as the mean only leaves out -1.
    Perception periodic = With({Melody(), Of({Note(0, 1, Effect(nullptr, std::make_shared<PeriodicSignal>(2.0, 0.7)), 1)}),
                                Of({Flat(0, 1, 1, 1)})});
    EXPECT_DOUBLE_EQ(periodic.GetMeanFrequency(0.5, true, true), (-999.0 + 1.0) / 2);
}

TEST(Perception, TransientQueries)
{
    Perception p = With({Of({Burst(0.1, 0.8), Flat(0.2, 0.1, 1, 1), Burst(0.4, 1.0, 1)}, 0.5),
                         Of({Burst(0.3, 0.6)})});
    p.m_gain = 0.5;
    EXPECT_EQ(p.CountTransients(0.0, 1.0), 3);
    EXPECT_EQ(p.CountTransients(0.35, 1.0), 1);

    double times[4], amps[4], freqs[4];
    int types[4], melodies[4], notes[4];
    for (int i = 0; i < 4; ++i) { times[i] = 7; types[i] = 7; }
    EXPECT_FALSE(p.GetTransients(0.0, 1.0, 0, times, amps, freqs, types, melodies, notes));
    EXPECT_EQ(times[0], 7.0);
    EXPECT_TRUE(p.GetTransients(0.35, 1.0, 4, times, amps, freqs, types, melodies, notes));
    EXPECT_EQ(times[0], 0.4);
    EXPECT_DOUBLE_EQ(amps[0], 1.0 * 0.5 * 0.5);
    EXPECT_NEAR(freqs[0], 3 / 0.022, 1e-9);
    EXPECT_EQ(types[0], 1);
    EXPECT_EQ(melodies[0], 0);
    EXPECT_EQ(notes[0], 2);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(times[i], kUnfilled);
        EXPECT_EQ(amps[i], kUnfilled);
        EXPECT_EQ(types[i], -2);
        EXPECT_EQ(notes[i], -2);
    }
    EXPECT_TRUE(p.GetTransients(0.0, 1.0, 2, times, amps, freqs, types, nullptr, nullptr));
    EXPECT_EQ(times[0], 0.1);
    EXPECT_EQ(times[1], 0.4); // capacity reached inside melody 0
    EXPECT_FALSE(Perception().GetTransients(0.0, 1.0, 2, times, amps, freqs, types, nullptr, nullptr));
    EXPECT_EQ(times[0], kUnfilled);

    std::vector<double> records = {5, 5};
    EXPECT_TRUE(p.AppendTransients(0.0, 1.0, &records));
    ASSERT_EQ(records.size(), 12u);
    EXPECT_DOUBLE_EQ(records[1], 0.8 * 0.5 * 0.5);
    EXPECT_DOUBLE_EQ(records[5], 1.0 * 0.5 * 0.5);
    EXPECT_DOUBLE_EQ(records[8], 0.3);
    EXPECT_DOUBLE_EQ(records[9], 0.6 * 0.5);
    EXPECT_FALSE(p.AppendTransients(0.0, 1.0, nullptr));
    EXPECT_TRUE(Perception().AppendTransients(0.0, 1.0, &records));
    EXPECT_TRUE(records.empty());
}

TEST(Perception, MaximumAndNormalize)
{
    // Envelope ramp under a constant carrier: HD and plain values agree.
    auto ramp = Effect(Keys({{0, 0}, {1, 1}}), nullptr);
    ramp->m_underlyingSignal = PeriodicSignal(1.0, 1.0, SignalConstant);
    Perception p = With({Melody(), Of({Note(0, 1, ramp, 1)})});
    p.m_gain = 0.5;
    p.m_signalEvaluationMethod = HalfOffset;
    EXPECT_NEAR(p.ComputeMaximum(10, true, true), 0.5, 1e-12); // sampled as PlainSum ...
    EXPECT_EQ(p.m_signalEvaluationMethod, HalfOffset);          // ... and the method kept
    EXPECT_EQ(p.ComputeMaximum(0, true, true), 0.0);
    EXPECT_EQ(p.ComputeMaximum(-5, true, true), 0.0);
    p.m_maximum = 4.0;
    p.Normalize(10);
    EXPECT_NEAR(p.m_maximum, 0.5, 1e-12);
    p.ResetMaximum();
    EXPECT_EQ(p.m_maximum, 1.0);
    // Negative amplitudes never raise it (a constant carrier pushed down by its offset).
    auto below = Effect(nullptr, nullptr);
    below->m_underlyingSignal = PeriodicSignal(1.0, 1.0, SignalConstant);
    below->m_underlyingSignal->m_verticalOffset = -1.5;
    Perception trough = With({Melody(), Of({Note(0, 1, below, 1)})});
    EXPECT_EQ(trough.Evaluate(0.5, 1.0, true, false, true), -0.5);
    EXPECT_EQ(trough.ComputeMaximum(100, true, false), 0.0);

    double times[] = {0.25, 0.5, 2.0};
    double out[3];
    p.m_signalEvaluationMethod = PlainSum;
    p.EvaluateBuffer(out, times, 3, true, true);
    EXPECT_DOUBLE_EQ(out[0], 0.125); // gain 0.5
    EXPECT_DOUBLE_EQ(out[1], 0.25);
    EXPECT_DOUBLE_EQ(out[2], 0.0);
}

TEST(Perception, ConstructionAndEditing)
{
    double amp[] = {1, 0, 2, 1};
    double freq[] = {1, 0, 2, 1};
    const double triples[] = {0.1, 0.8, 0};
    Perception p(amp, 4, freq, 4, 100, 200, triples, 3, true);
    EXPECT_TRUE(p.GetLoop());
    ASSERT_EQ(p.GetMelodies().size(), 2u);
    EXPECT_EQ(p.GetMelody(0)->GetNoteCount(), 1);
    EXPECT_EQ(p.GetMelody(1)->m_notes[0].GetStartingPoint(), 1.0);
    EXPECT_EQ(amp[2], 1.0);
    EXPECT_EQ(p.GetLength(), 2.0);
    EXPECT_EQ(p.GetMelody(2), nullptr);
    EXPECT_EQ(p.GetMelody(-1), nullptr);
    EXPECT_EQ(p.AddMelody(), 2);
    EXPECT_FALSE(p.RemoveMelody(3));
    EXPECT_TRUE(p.RemoveMelody(0));
    EXPECT_EQ(p.GetMelody(0)->GetNoteCount(), 1);
    EXPECT_EQ(p.GetMelody(0)->m_notes[0].GetEffectType(), 0);
    EXPECT_FALSE(p.IsEmpty());

    const Perception e;
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(e.m_maximum, 1.0);
    EXPECT_EQ(e.m_signalEvaluationMethod, PlainSum);
    EXPECT_DOUBLE_EQ(e.GetLength(), 0.05);
    EXPECT_EQ(e.Evaluate(0.0, 1.0, true, true, true), 0.0);
    EXPECT_EQ(e.GetFrequency(0.0, true, true), 0.0);
    EXPECT_EQ(e.CountTransients(0.0, 1.0), 0);
    EXPECT_TRUE(With({Melody(), Melody()}).IsEmpty());
}

} // namespace
