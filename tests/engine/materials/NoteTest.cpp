// Effects and notes: envelopes, the HD carrier driven by a frequency course, transient bursts,
// note records, and the sharing of curves (with their phase cache) between note copies.
#include "engine/materials/Note.h"
#include "engine/materials/ParametricNote.h"
#include "engine/materials/Sentinels.h"
#include "engine/materials/Transient.h"
#include "ModelBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

namespace {

using namespace Pellora::HapticRenderer;

using ModelBuilders::Effect;
using ModelBuilders::Keys;

TEST(ParametricNote, EnvelopeWithoutHd)
{
    const auto ramp = Effect(Keys({{0, 0}, {1, 1}}), Keys({{0, 100}, {1, 100}}));
    // Without HD the effect returns its envelope alone: half of the 0-to-1 ramp at 0.5, and 0 at
    // -1.
    EXPECT_DOUBLE_EQ(ramp->Evaluate(0.5, 1.0, false), 0.5);
    EXPECT_DOUBLE_EQ(ramp->Evaluate(-1.0, 1.0, false), 0.0);
    // Envelope values are clamped, so -0.5 gives 0 here and a key of 3 gives amplitude 1 below.
    // With no amplitude curve the envelope is 1.
    EXPECT_DOUBLE_EQ(Effect(Keys({{0, -0.5}, {1, -0.5}}), nullptr)->Evaluate(0.5, 1, false), 0.0);
    EXPECT_DOUBLE_EQ(Effect(nullptr, nullptr)->Evaluate(0.5, 1, false), 1.0);
    EXPECT_DOUBLE_EQ(ramp->GetAmplitude(0.25, 1), 0.25);
    EXPECT_DOUBLE_EQ(Effect(Keys({{0, 3}}), nullptr)->GetAmplitude(0, 1), 1.0);
    // Without HD no frequency or mean frequency is reported.
    EXPECT_EQ(ramp->GetFrequency(0.5, 1, false), kNoFrequency);
    EXPECT_EQ(ramp->GetMeanFrequency(0.5, 1, false), kNoFrequency);
}

TEST(ParametricNote, CarrierFollowsTheFrequencyCourse)
{
    // Constant 100 Hz under a constant envelope of 0.5: a quarter period gives the crest.
    const auto flat = Effect(Keys({{0, 0.5}, {1, 0.5}}), Keys({{0, 100}, {1, 100}}));
    EXPECT_NEAR(flat->Evaluate(0.0025, 1, true), 0.5, 1e-12);

    // A chirp from 100 to 200 Hz: the carrier argument is 2π(100t + 50t²) inside the course ...
    const auto chirp = Effect(nullptr, Keys({{0, 100}, {1, 200}}));
    // The phase is the integral of the linearly rising frequency, so at t = 1 it reaches 2π(100 +
    // 50) = 300π.
    for (double t : {0.0025, 0.1234, 0.5, 0.77})
        EXPECT_NEAR(chirp->Evaluate(t, 1, true), std::sin(kTwoPi * (100 * t + 50 * t * t)), 1e-9)
            << t;
    // ... and 200 Hz from phase 300π after the last key: τ = 0.50125 lands on a crest.
    EXPECT_NEAR(chirp->Evaluate(1.50125, 1, true), 1.0, 1e-9);
    // Past the course, GetPhase returns the phase at the last key, 300π, and GetLocalTime returns
    // the time since that key, 1.5 - 1 = 0.5.
    EXPECT_NEAR(chirp->GetPhase(1.5, 1, -2), 300 * kPi, 1e-9);
    EXPECT_DOUBLE_EQ(chirp->GetLocalTime(1.5, -2), 0.5);
    EXPECT_DOUBLE_EQ(chirp->GetMeanFrequency(1.5, 1, true), 200.0);
    // Averaged from 0 to 0.5, the frequency is (100 × 0.5 + 50 × 0.25) / 0.5 = 125, while the
    // instantaneous frequency at 0.5 is 150.
    EXPECT_DOUBLE_EQ(chirp->GetMeanFrequency(0.5, 1, true), 125.0);
    EXPECT_DOUBLE_EQ(chirp->GetFrequency(0.5, 1, true), 150.0);

    // Before the first key: the first value on t from the carrier's phase.
    const auto late = Effect(nullptr, Keys({{0.5, 100}, {1, 200}}));
    late->m_underlyingSignal = PeriodicSignal(7.0, 1.0, SignalSine);
    late->m_underlyingSignal->m_phase = kPi / 2;
    // At 0.0025, 100 Hz adds a quarter period, π/2, to the carrier's phase of π/2.
    EXPECT_NEAR(late->Evaluate(0.0025, 1, true), std::sin(kPi / 2 + kPi / 2), 1e-12);
    // Before the first key, GetPhase returns the carrier's phase unchanged.
    EXPECT_DOUBLE_EQ(late->GetPhase(0.1, 1, -2), kPi / 2);
}

TEST(ParametricNote, CarrierWithoutCourse)
{
    // Square carrier at 50 Hz on t.
    auto square = Effect(nullptr, nullptr);
    square->m_underlyingSignal = PeriodicSignal(50.0, 1.0, SignalSquare);
    // At 50 Hz the period is 0.02, so 0.005 lies in the positive half and 0.015 in the negative
    // half.
    EXPECT_EQ(square->Evaluate(0.005, 1, true), 1.0);
    EXPECT_EQ(square->Evaluate(0.015, 1, true), -1.0);
    EXPECT_EQ(square->GetFrequency(0.0, 1, true), 50.0);
    EXPECT_EQ(square->GetMeanFrequency(0.0, 1, true), 50.0);

    // No course and no carrier: a 1 Hz sine, and no frequency to report.
    const auto bare = Effect(Keys({{0, 0.8}}), nullptr);
    // For the 1 Hz sine, 0.25 s is a crest and 0.75 s a trough, each scaled by the 0.8 envelope.
    EXPECT_NEAR(bare->Evaluate(0.25, 1, true), 0.8, 1e-12);
    EXPECT_NEAR(bare->Evaluate(0.75, 1, true), -0.8, 1e-12);
    EXPECT_EQ(bare->GetFrequency(0.2, 1, true), kNoFrequency);

    // A periodic course: its amplitude as frequency, -999 as mean, and the carrier falls back.
    const auto periodic = Effect(nullptr, std::make_shared<PeriodicSignal>(3.0, 0.7));
    EXPECT_EQ(periodic->GetFrequency(0.2, 1, true), 0.7);
    EXPECT_EQ(periodic->GetMeanFrequency(0.2, 1, true), kNoValue);
    // The fallback 1 Hz sine has its crest at 0.25.
    EXPECT_NEAR(periodic->Evaluate(0.25, 1, true), 1.0, 1e-12);

    // An empty keyframed course and a carrier without frequency: the wave at its phase, and the
    // evaluation ends.
    auto stalled = Effect(nullptr, std::make_shared<AnimationCurve>());
    stalled->m_underlyingSignal = PeriodicSignal(0.0, 1.0, SignalSine);
    stalled->m_underlyingSignal->m_phase = kPi / 2;
    EXPECT_EQ(stalled->GetMeanFrequency(0.3, 1, true), kNoFrequency);
    EXPECT_EQ(stalled->GetFrequency(0.3, 1, true), kNoFrequency);
    // A zero frequency leaves the carrier at its phase of π/2, whose sine is 1.
    EXPECT_NEAR(stalled->Evaluate(0.3, 1, true), 1.0, 1e-12);
}

TEST(ParametricNote, ConstructionTypesAndEditing)
{
    const double amp[] = {0, 0, 1, 1};
    const double freq[] = {0, 0.5, 1, 1};
    // The array builder makes both courses keyframed, type 1, and maps frequency values onto [100,
    // 300]: 0.5 gives 200 and 1 gives 300.
    const ParametricNote built(amp, 4, freq, 4, 100, 300);
    EXPECT_EQ(built.GetAmplitudeModulationType(), 1);
    EXPECT_DOUBLE_EQ(built.GetFrequency(0, 1, true), 200.0);
    EXPECT_DOUBLE_EQ(built.GetFrequency(1, 1, true), 300.0);
    // With no arrays the envelope is 1 and the frequency sits at the maximum, 300.
    const ParametricNote absent(nullptr, 0, nullptr, 0, 100, 300);
    EXPECT_DOUBLE_EQ(absent.GetAmplitude(0.5, 1), 1.0);
    EXPECT_DOUBLE_EQ(absent.GetFrequency(0.5, 1, true), 300.0);

    // IsEmpty holds while no curve has keys and no carrier is set; a carrier or a non-empty course
    // makes it false. The modulation types read -1 for a missing curve, 1 for a keyframed one and
    // 0 for a periodic one, as checked further down.
    ParametricNote none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetAmplitudeModulationType(), -1);
    EXPECT_EQ(none.GetFrequencyModulationType(), -1);
    none.m_amplitudeModulation = std::make_shared<AnimationCurve>();
    EXPECT_TRUE(none.IsEmpty());
    none.m_underlyingSignal = PeriodicSignal();
    EXPECT_FALSE(none.IsEmpty());
    EXPECT_FALSE(Effect(nullptr, Keys({{0, 1}}))->IsEmpty());
    // A parametric effect has type 0, while a transient has type 1.
    EXPECT_EQ(none.GetType(), 0);

    const ParametricNote withCarrier(Keys({{0, 1}}), PeriodicSignal(20.0, 1.0));
    EXPECT_EQ(withCarrier.GetFrequencyModulationType(), -1);
    EXPECT_EQ(withCarrier.m_underlyingSignal->m_frequency, 20.0);

    // Setters copy; ScaleTime touches keyframed curves only.
    AnimationCurve source = *Keys({{0, 0}, {2, 1}});
    ParametricNote edit;
    edit.SetAmplitudeModulation(source);
    edit.SetFrequencyModulation(source);
    // Changing the source after the setters leaves the effect's curves unchanged.
    source.m_keyframes[1].m_time = 9;
    edit.m_underlyingSignal = PeriodicSignal(5.0, 1.0);
    // Scaling by 0.5 moves the key at 2 to 1 in both curves. The carrier's 5 Hz and a periodic
    // curve's frequency are left as they are, and the call still returns true.
    EXPECT_TRUE(edit.ScaleTime(0.5));
    EXPECT_EQ(dynamic_cast<AnimationCurve&>(*edit.m_amplitudeModulation).m_keyframes[1].m_time, 1.0);
    EXPECT_EQ(dynamic_cast<AnimationCurve&>(*edit.m_frequencyModulation).m_keyframes[1].m_time, 1.0);
    EXPECT_EQ(edit.m_underlyingSignal->m_frequency, 5.0);
    auto periodicAmp = Effect(std::make_shared<PeriodicSignal>(2.0, 1.0), nullptr);
    EXPECT_TRUE(periodicAmp->ScaleTime(3.0));
    EXPECT_EQ(dynamic_cast<PeriodicSignal&>(*periodicAmp->m_amplitudeModulation).m_frequency, 2.0);
}

TEST(ParametricNote, AssignmentCopiesOnlyTheSlotsHeld)
{
    auto other = Effect(std::make_shared<PeriodicSignal>(4.0, 0.5), nullptr);
    other->m_underlyingSignal = PeriodicSignal(60.0, 1.0);

    ParametricNote both = *Effect(Keys({{0, 1}}), Keys({{0, 100}}));
    // Assignment replaces the held keyframed amplitude with a copy of the other's periodic one, so
    // the amplitude type turns from 1 to 0.
    both = *other;
    ASSERT_NE(both.m_amplitudeModulation, nullptr);
    EXPECT_NE(both.m_amplitudeModulation, other->m_amplitudeModulation); // a new copy
    EXPECT_EQ(both.GetAmplitudeModulationType(), 0);
    EXPECT_EQ(dynamic_cast<PeriodicSignal&>(*both.m_amplitudeModulation).m_frequency, 4.0);
    EXPECT_EQ(both.m_frequencyModulation, nullptr); // the other has none: left empty
    ASSERT_TRUE(both.m_underlyingSignal.has_value());
    EXPECT_EQ(both.m_underlyingSignal->m_frequency, 60.0);

    ParametricNote ampOnly = *Effect(nullptr, Keys({{0, 100}}));
    ampOnly = *Effect(Keys({{0, 0.3}}), Keys({{0, 250}}));
    EXPECT_EQ(ampOnly.m_amplitudeModulation, nullptr); // a slot this note lacks stays empty
    EXPECT_EQ(ampOnly.GetFrequency(0, 1, true), 250.0);
    EXPECT_FALSE(ampOnly.m_underlyingSignal.has_value());

    // The copy constructor shares instead.
    const ParametricNote shared(*other);
    EXPECT_EQ(shared.m_amplitudeModulation, other->m_amplitudeModulation);
}

TEST(ParametricNote, Split)
{
    auto e = Effect(Keys({{0, 0}, {1, 1}}), Keys({{0, 100}, {1, 200}}));
    e->m_underlyingSignal = PeriodicSignal(10.0, 1.0);
    e->m_underlyingSignal->m_phase = 1.0;
    // Split at 0.25 gives a first part ending at amplitude 0.25 and a rebased second part starting
    // at that amplitude. Local time 0.75 in the second part is original time 1, which is 200 Hz.
    // The second carrier's phase is 1.25 where the original was 1.0.
    const std::vector<ParametricNote> parts = e->Split(0.25);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_DOUBLE_EQ(parts[0].GetAmplitude(0.25, 1), 0.25);
    EXPECT_DOUBLE_EQ(parts[1].GetAmplitude(0.0, 1), 0.25);
    EXPECT_DOUBLE_EQ(parts[1].GetFrequency(0.75, 1, true), 200.0);
    EXPECT_DOUBLE_EQ(parts[0].m_underlyingSignal->m_phase, 1.0);
    EXPECT_DOUBLE_EQ(parts[1].m_underlyingSignal->m_phase, 1.25);
    // An effect with nothing in it still splits into two parts, both empty.
    const std::vector<ParametricNote> bare = ParametricNote().Split(0.5);
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_TRUE(bare[0].IsEmpty());
}

struct BurstCase { int type; bool hd; double t; double expected; };

TEST(Transient, BurstsAndFrequencies)
{
    // With HD, type 0 is a sine at 2/L: a crest at L/8, zero at L/4 and a trough at 3L/8. Without
    // HD it is a constant 1. Type 1 without HD decays as e^-t and is held at 1 for negative t;
    // with HD it is a sine at 3/L under that decay. Unknown types give kNoValue.
    const double L = 0.022;
    const BurstCase cases[] = {
        {0, true, L / 8, 1.0},                               // a quarter of the first of two cycles
        {0, true, L / 4, 0.0},
        {0, true, 3 * L / 8, -1.0},
        {0, false, 0.0, 1.0},
        {0, false, 0.013, 1.0},
        {1, false, 1.0, std::exp(-1.0)},
        {1, false, 0.0, 1.0},
        {1, false, -1.0, 1.0},                               // e^1 clamped
        {1, true, L / 12, std::exp(-L / 12)},                // crest of the first of three cycles
        {1, true, L / 6, 0.0},
        {7, true, 0.001, kNoValue},
        {-1, false, 0.001, kNoValue},
    };
    for (const BurstCase& c : cases)
        EXPECT_NEAR(Transient(c.type).Evaluate(c.t, L, c.hd), c.expected, 1e-12)
            << c.type << " hd " << c.hd << " t " << c.t;

    // Type 0 reports 2/L = 1/0.011 Hz even without HD, and type 1 reports a mean of 3/L.
    EXPECT_NEAR(Transient(0).GetFrequency(0.3, L, false), 1.0 / 0.011, 1e-9);
    EXPECT_NEAR(Transient(1).GetMeanFrequency(0.0, L, true), 3.0 / L, 1e-9);
    EXPECT_EQ(Transient(7).GetFrequency(0.0, L, true), kNoValue);
    EXPECT_EQ(Transient(7).GetMeanFrequency(0.0, L, true), kNoValue);
    const Transient t(1);
    EXPECT_EQ(t.GetType(), 1);
    // The effect type is 1 for transient type 1 and also for the unknown type 7.
    EXPECT_EQ(Transient(7).GetType(), 1);
    EXPECT_EQ(t.GetTransientType(), 1);
    EXPECT_EQ(t.GetAmplitude(0.5, L), 1.0);
    EXPECT_FALSE(t.IsEmpty());
}

TEST(Note, ValueFrequencyAndDefaultEffect)
{
    Note n(0.0, 1.0, Effect(Keys({{0, 0.8}}), nullptr), 1);
    n.SetGain(0.5);
    // A note's value is its effect's value times the note gain: 0.8 × 0.5 = 0.4.
    EXPECT_DOUBLE_EQ(n.Evaluate(0.3, false), 0.4);
    n.m_hapticEffect.reset();
    // Without an effect the value is 0, both frequencies are kNoFrequency, the effect type is -1
    // and the note counts as empty.
    EXPECT_EQ(n.Evaluate(0.3, false), 0.0);
    EXPECT_EQ(n.GetFrequency(0.3, true), kNoFrequency);
    EXPECT_EQ(n.GetMeanFrequency(0.3, true), kNoFrequency);
    EXPECT_EQ(n.GetEffectType(), -1);
    EXPECT_TRUE(n.IsEmpty());

    // A null effect at construction installs a default parametric effect. The note has gain 1, and
    // the effect has a two-key amplitude curve whose second key sits at the note length 2 with
    // value 1, flat slopes, no carrier, and 150 Hz at mid-note.
    const Note d(0.0, 2.0, nullptr, 1);
    EXPECT_EQ(d.GetGain(), 1.0);
    EXPECT_EQ(d.GetEffectType(), 0);
    EXPECT_FALSE(d.IsEmpty());
    EXPECT_DOUBLE_EQ(d.Evaluate(1.0, false), 1.0);
    EXPECT_DOUBLE_EQ(d.GetFrequency(1.0, true), 150.0);
    EXPECT_DOUBLE_EQ(d.GetMeanFrequency(1.0, true), 150.0);
    const auto& p = dynamic_cast<const ParametricNote&>(*d.GetEffect());
    const auto& amp = dynamic_cast<const AnimationCurve&>(*p.m_amplitudeModulation);
    ASSERT_EQ(amp.GetKeyframeCount(), 2);
    EXPECT_EQ(amp.m_keyframes[1].m_time, 2.0);
    EXPECT_EQ(amp.m_keyframes[1].m_value, 1.0);
    EXPECT_EQ(amp.m_keyframes[0].m_outSlope, 0.0);
    EXPECT_EQ(amp.m_keyframes[1].m_inSlope, 0.0);
    EXPECT_FALSE(p.m_underlyingSignal.has_value());

    Note s(1.0, 1.0, nullptr, 1);
    s.SetStartingPoint(-2.0);
    // A negative start is clamped to 0.
    EXPECT_EQ(s.GetStartingPoint(), 0.0);
    s.SetStartingPoint(0.5);
    EXPECT_EQ(s.GetStartingPoint(), 0.5);
}

TEST(Note, ContainsExcludesBothEndsAndTransients)
{
    // Contains is open at both ends, so for [1, 3] only interior times such as 2 count. A note
    // without an effect still counts, but the transient note here does not.
    const Note n(1.0, 2.0, nullptr, 1);
    EXPECT_FALSE(n.Contains(1.0));
    EXPECT_TRUE(n.Contains(2.0));
    EXPECT_FALSE(n.Contains(3.0));
    Note bare(1.0, 2.0, nullptr, 1);
    bare.m_hapticEffect.reset();
    EXPECT_TRUE(bare.Contains(2.0));
    const Note t(1.0, 2.0, std::make_shared<Transient>(0), 0);
    EXPECT_FALSE(t.Contains(2.0));
}

TEST(Note, CopyFromAndSplit)
{
    const Note source(2.0, 3.0, Effect(Keys({{0, 0}, {3, 0.9}}), nullptr), 4);
    Note copy(0, 1, nullptr, 1);
    // CopyFrom takes its start, length and priority from the source.
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetStartingPoint(), 2.0);
    EXPECT_EQ(copy.GetLength(), 3.0);
    EXPECT_EQ(copy.GetPriority(), 4);
    EXPECT_NE(copy.GetEffect(), source.GetEffect()); // a new effect ...
    EXPECT_EQ(dynamic_cast<ParametricNote&>(*copy.GetEffect()).m_amplitudeModulation,
              dynamic_cast<ParametricNote&>(*source.GetEffect()).m_amplitudeModulation); // ... sharing curves
    Note fromTransient(0, 1, nullptr, 1);
    // A transient effect is copied with its transient type, and a missing effect stays missing.
    fromTransient.CopyFrom(Note(0.1, 0.022, std::make_shared<Transient>(1), 0));
    EXPECT_EQ(dynamic_cast<Transient&>(*fromTransient.GetEffect()).m_type, 1);
    Note empty(0, 1, nullptr, 1);
    empty.m_hapticEffect.reset();
    Note fromEmpty(0, 1, nullptr, 1);
    fromEmpty.CopyFrom(empty);
    EXPECT_EQ(fromEmpty.GetEffect(), nullptr);

    Note g = source;
    g.SetGain(0.5);
    // Split takes an absolute time: at 3.0 the note [2, 5) becomes [2, 3) and [3, 5), and both
    // parts keep priority 4 and gain 0.5.
    const std::vector<Note> parts = g.Split(3.0);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].GetStartingPoint(), 2.0);
    EXPECT_EQ(parts[0].GetLength(), 1.0);
    EXPECT_EQ(parts[1].GetStartingPoint(), 3.0);
    EXPECT_EQ(parts[1].GetLength(), 2.0);
    EXPECT_EQ(parts[1].GetPriority(), 4);
    EXPECT_DOUBLE_EQ(parts[0].Evaluate(1.0, false), 0.15); // 0.3 × gain 0.5
    EXPECT_DOUBLE_EQ(parts[1].Evaluate(0.0, false), 0.15);
    // Local time 2 in the second part is original local time 3, where the envelope is 0.9; times
    // gain 0.5, that gives 0.45.
    EXPECT_DOUBLE_EQ(parts[1].Evaluate(2.0, false), 0.45);
    // Splitting at the note's start yields nothing, and a transient note is not split.
    EXPECT_TRUE(g.Split(2.0).empty());
    EXPECT_TRUE(Note(0, 1, std::make_shared<Transient>(0), 0).Split(0.5).empty());
}

TEST(Note, CopiesShareTheCurvesAndTheirPhaseCache)
{
    // The copy shares this curve through the shared effect, and the deep copy shares it directly,
    // so its keyframe cache is visible from all three notes.
    const auto course = Keys({{0, 100}, {1, 200}});
    const Note original(0.0, 2.0, Effect(nullptr, course), 1);
    const Note copy = original; // shares the effect
    Note deep(0, 1, nullptr, 1);
    deep.CopyFrom(original);    // new effect, same curves
    EXPECT_FALSE(course->m_keyframes[1].m_cachedPhase.has_value());

    // The phase at key 1 is the chirp's 300π, stored in the cache on the first HD evaluation.
    const double v = copy.Evaluate(1.25, true); // first use fills the cache
    ASSERT_TRUE(course->m_keyframes[1].m_cachedPhase.has_value());
    EXPECT_NEAR(*course->m_keyframes[1].m_cachedPhase, 300 * kPi, 1e-9);
    EXPECT_EQ(original.Evaluate(1.25, true), v);
    // All three notes read the same cached phase and give the same value.
    EXPECT_EQ(deep.Evaluate(1.25, true), v);

    // A carrier phase set later does not refresh the phases already cached.
    auto& effect = dynamic_cast<ParametricNote&>(*deep.m_hapticEffect);
    effect.m_underlyingSignal = PeriodicSignal(1.0, 1.0);
    effect.m_underlyingSignal->m_phase = 2.0;
    EXPECT_NEAR(effect.GetPhase(1.25, 2.0, -2), 300 * kPi, 1e-9);
}

} // namespace
