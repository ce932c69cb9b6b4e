#pragma once

#include "engine/materials/AnimationCurve.h"
#include "engine/materials/IHapticEffect.h"
#include "engine/materials/PeriodicSignal.h"

#include <optional>
#include <vector>

namespace Pellora::HapticRenderer {

// An amplitude envelope and a frequency course, with an optional carrier wave that sounds under
// the envelope in HD mode. Copies share the curves (and so the frequency course's phase cache).
class ParametricNote : public IHapticEffect {
public:
    CurvePtr m_amplitudeModulation;               // absent: constant envelope of 1
    CurvePtr m_frequencyModulation;               // Hz
    std::optional<PeriodicSignal> m_underlyingSignal; // absent: a unit sine made on the fly

    ParametricNote() = default;
    // Curves from (time, normalised value) pairs: amplitude onto [0, 1], frequency onto
    // [freqMin, freqMax].
    ParametricNote(const double* ampPairs, int ampCount, const double* freqPairs, int freqCount,
                   double freqMin, double freqMax);
    ParametricNote(CurvePtr amplitude, const PeriodicSignal& carrier);
    ParametricNote(const ParametricNote&) = default;
    // Each slot this note holds gets a new copy of the other's curve (empty when the other has
    // none); the carrier follows the frequency slot.
    ParametricNote& operator=(const ParametricNote& other);

    double Evaluate(double t, double noteLength, bool hd) const override;
    double GetMeanFrequency(double t, double noteLength, bool hd) const override
    {
        return GetMeanFrequency(t, noteLength, hd, -2);
    }
    double GetMeanFrequency(double t, double noteLength, bool hd, int segment) const;
    double GetFrequency(double t, double noteLength, bool hd) const override
    {
        return GetFrequency(t, noteLength, hd, -2);
    }
    double GetFrequency(double t, double noteLength, bool hd, int segment) const;
    double GetAmplitude(double t, double noteLength) const override;
    int GetType() const override { return EffectParametricNote; }
    bool IsEmpty() const override;

    // Carrier phase reached at the start of t's segment of a keyframed frequency course; the
    // carrier's own phase otherwise.
    double GetPhase(double t, double noteLength, int segment) const;
    // t counted from the start of its segment of a keyframed frequency course; t otherwise.
    double GetLocalTime(double t, int segment) const;

    const CurvePtr& GetAmplitudeModulation() const { return m_amplitudeModulation; }
    const CurvePtr& GetFrequencyModulation() const { return m_frequencyModulation; }
    int GetAmplitudeModulationType() const;
    int GetFrequencyModulationType() const;
    void SetAmplitudeModulation(const AnimationCurve& curve);
    void SetFrequencyModulation(const AnimationCurve& curve);
    bool ScaleTime(double factor);
    // Two new notes, before t and after t (counted from t).
    std::vector<ParametricNote> Split(double t) const;

private:
    // The frequency course when it is keyframed, else none.
    const AnimationCurve* KeyframedFrequency() const;
    // GetPhase and GetLocalTime with the keyframed course already looked up.
    double PhaseOn(const AnimationCurve* course, double t, int segment) const;
    static double LocalTimeOn(const AnimationCurve* course, double t, int segment);
};

} // namespace Pellora::HapticRenderer
