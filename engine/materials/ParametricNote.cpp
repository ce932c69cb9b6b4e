/*
 * A parametric effect is evaluated from up to three parts: an amplitude curve clamped to [0, 1], a
 * frequency curve and an optional carrier wave. Outside HD mode only the envelope is returned, and
 * both frequency queries give kNoFrequency. In HD mode, Evaluate looks up the frequency course's
 * segment once and shares it with the local-time, mean-frequency and phase helpers. The carrier is
 * then drawn at that segment's mean frequency. Curves are copied through CopyCurve, which builds a
 * new object of the same concrete kind.
 */
#include "engine/materials/ParametricNote.h"

#include "engine/materials/Sentinels.h"

#include <algorithm>

namespace Pellora::HapticRenderer {

namespace {

// A new curve of the same kind holding the same data.
CurvePtr CopyCurve(const ICurve& curve)
{
    // A periodic signal is recognised by its type tag, and any other curve is tried as an
    // AnimationCurve. A kind that is neither gives nullptr, so the copied slot ends up empty.
    if (curve.GetType() == CurvePeriodicSignal) {
        if (const auto* s = dynamic_cast<const PeriodicSignal*>(&curve))
            return std::make_shared<PeriodicSignal>(*s);
    } else if (const auto* c = dynamic_cast<const AnimationCurve*>(&curve)) {
        return std::make_shared<AnimationCurve>(*c);
    }
    return nullptr;
}

int TypeOf(const CurvePtr& curve)
{
    return curve ? curve->GetType() : CurveNone;
}

} // namespace

ParametricNote::ParametricNote(const double* ampPairs, int ampCount, const double* freqPairs,
                               int freqCount, double freqMin, double freqMax)
    : m_amplitudeModulation(std::make_shared<AnimationCurve>(ampPairs, ampCount, 0.0, 1.0)),
      m_frequencyModulation(std::make_shared<AnimationCurve>(freqPairs, freqCount, freqMin, freqMax))
{
}

ParametricNote::ParametricNote(CurvePtr amplitude, const PeriodicSignal& carrier)
    : m_amplitudeModulation(std::move(amplitude)), m_underlyingSignal(carrier)
{
}

ParametricNote& ParametricNote::operator=(const ParametricNote& other)
{
    // Self-assignment returns early, so the curves are not replaced by copies of themselves.
    if (this == &other)
        return *this;
    if (m_amplitudeModulation) {
        m_amplitudeModulation =
            other.m_amplitudeModulation ? CopyCurve(*other.m_amplitudeModulation) : nullptr;
    }
    if (m_frequencyModulation) {
        m_frequencyModulation =
            other.m_frequencyModulation ? CopyCurve(*other.m_frequencyModulation) : nullptr;
        m_underlyingSignal = other.m_underlyingSignal;
    }
    return *this;
}

const AnimationCurve* ParametricNote::KeyframedFrequency() const
{
    if (!m_frequencyModulation || m_frequencyModulation->GetType() != CurveAnimationCurve)
        return nullptr;
    // The type says it is one; this runs several times per HD sample.
    return static_cast<const AnimationCurve*>(m_frequencyModulation.get());
}

double ParametricNote::GetAmplitude(double t, double /*noteLength*/) const
{
    if (!m_amplitudeModulation)
        return 1.0;
    // Curve values outside the range are clamped: 1.3 becomes 1 and -0.2 becomes 0.
    return std::clamp(m_amplitudeModulation->Evaluate(t), 0.0, 1.0);
}

double ParametricNote::Evaluate(double t, double noteLength, bool hd) const
{
    const double envelope = GetAmplitude(t, noteLength);
    if (!hd)
        return envelope;

    // The segment is looked up only for a keyframed frequency course. Otherwise the kFindSegment
    // value goes unchanged to the frequency curve's calls.
    int segment = kFindSegment;
    const AnimationCurve* course = KeyframedFrequency();
    if (course != nullptr)
        segment = course->FindSegment(t);
    // The carrier's clock restarts at the segment's keyframe, and its starting phase comes from
    // the frequency course through PhaseOn.
    const double tau = LocalTimeOn(course, t, segment);
    const double f = GetMeanFrequency(t, noteLength, hd, segment);
    const double phase = PhaseOn(course, t, segment);

    double carrier;
    if (m_underlyingSignal) {
        carrier = m_underlyingSignal->EvaluateAt(tau, f, phase);
    } else {
        // Without a carrier, a sine of amplitude 1 and frequency 1 is built on each call.
        // EvaluateAt uses f instead of its own frequency whenever f is positive and finite.
        const PeriodicSignal unitSine(1.0, 1.0, SignalSine);
        carrier = unitSine.EvaluateAt(tau, f, phase);
    }
    return envelope * carrier;
}

double ParametricNote::GetMeanFrequency(double t, double /*noteLength*/, bool hd, int segment) const
{
    if (!hd)
        return kNoFrequency;
    // A frequency curve takes precedence over the carrier's own frequency.
    if (m_frequencyModulation)
        return m_frequencyModulation->GetMeanValue(t, hd, segment);
    if (m_underlyingSignal)
        return m_underlyingSignal->m_frequency;
    return kNoFrequency;
}

double ParametricNote::GetFrequency(double t, double /*noteLength*/, bool hd, int segment) const
{
    if (!hd)
        return kNoFrequency;
    if (m_frequencyModulation)
        return m_frequencyModulation->GetLinearValue(t, hd, segment);
    if (m_underlyingSignal)
        return m_underlyingSignal->m_frequency;
    return kNoFrequency;
}

bool ParametricNote::IsEmpty() const
{
    // The note is empty only when each curve is absent or empty and there is no carrier.
    if (m_frequencyModulation && !m_frequencyModulation->IsEmpty())
        return false;
    if (m_amplitudeModulation && !m_amplitudeModulation->IsEmpty())
        return false;
    return !m_underlyingSignal.has_value();
}

double ParametricNote::GetPhase(double t, double /*noteLength*/, int segment) const
{
    return PhaseOn(KeyframedFrequency(), t, segment);
}

double ParametricNote::PhaseOn(const AnimationCurve* course, double t, int segment) const
{
    // Without a carrier, the starting phase is 0.
    const double initialPhase = m_underlyingSignal ? m_underlyingSignal->m_phase : 0.0;
    if (course != nullptr)
        return course->GetPhaseAtKeyframe(t, initialPhase, segment);
    return initialPhase;
}

double ParametricNote::GetLocalTime(double t, int segment) const
{
    return LocalTimeOn(KeyframedFrequency(), t, segment);
}

double ParametricNote::LocalTimeOn(const AnimationCurve* course, double t, int segment)
{
    return course != nullptr ? course->GetTimeSinceKeyframe(t, segment) : t;
}

int ParametricNote::GetAmplitudeModulationType() const
{
    return TypeOf(m_amplitudeModulation);
}

int ParametricNote::GetFrequencyModulationType() const
{
    return TypeOf(m_frequencyModulation);
}

void ParametricNote::SetAmplitudeModulation(const AnimationCurve& curve)
{
    m_amplitudeModulation = std::make_shared<AnimationCurve>(curve);
}

void ParametricNote::SetFrequencyModulation(const AnimationCurve& curve)
{
    m_frequencyModulation = std::make_shared<AnimationCurve>(curve);
}

bool ParametricNote::ScaleTime(double factor)
{
    // Only keyframed curves are rescaled; a periodic-signal curve keeps its timing. The result is
    // true in every case.
    for (const CurvePtr& curve : {m_amplitudeModulation, m_frequencyModulation}) {
        if (curve && curve->GetType() == CurveAnimationCurve) {
            if (auto* keyed = dynamic_cast<AnimationCurve*>(curve.get()))
                keyed->ScaleTime(factor);
        }
    }
    return true;
}

std::vector<ParametricNote> ParametricNote::Split(double t) const
{
    // Both halves start default-constructed. A slot that is absent here, or whose split does not
    // give exactly two parts, stays empty in both.
    std::vector<ParametricNote> notes(2);
    if (m_amplitudeModulation) {
        std::vector<CurvePtr> parts = m_amplitudeModulation->Split(t);
        if (parts.size() == 2) {
            notes[0].m_amplitudeModulation = parts[0];
            notes[1].m_amplitudeModulation = parts[1];
        }
    }
    if (m_frequencyModulation) {
        std::vector<CurvePtr> parts = m_frequencyModulation->Split(t);
        if (parts.size() == 2) {
            notes[0].m_frequencyModulation = parts[0];
            notes[1].m_frequencyModulation = parts[1];
        }
    }
    if (m_underlyingSignal) {
        std::vector<CurvePtr> parts = m_underlyingSignal->Split(t);
        if (parts.size() == 2) {
            // The casts rely on PeriodicSignal::Split returning PeriodicSignal objects. The second
            // half's phase is the copied phase plus t.
            notes[0].m_underlyingSignal = *static_cast<const PeriodicSignal*>(parts[0].get());
            notes[1].m_underlyingSignal = *static_cast<const PeriodicSignal*>(parts[1].get());
        }
    }
    return notes;
}

} // namespace Pellora::HapticRenderer
