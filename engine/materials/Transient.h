#pragma once

#include "engine/materials/IHapticEffect.h"

namespace Pellora::HapticRenderer {

// A short burst of fixed shape: two cycles over the note (Simple) or three under an e^-t decay
// (Degressive); without HD a flat or decaying level.
class Transient : public IHapticEffect {
public:
    int m_type = TransientSimple;

    explicit Transient(int type) : m_type(type) {}
    Transient(const Transient&) = default;
    Transient& operator=(const Transient&) = default;

    double Evaluate(double t, double noteLength, bool hd) const override;
    double GetMeanFrequency(double t, double noteLength, bool hd) const override;
    double GetFrequency(double t, double noteLength, bool hd) const override
    {
        return GetMeanFrequency(t, noteLength, hd);
    }
    double GetAmplitude(double /*t*/, double /*noteLength*/) const override { return 1.0; }
    int GetType() const override { return EffectTransient; }
    bool IsEmpty() const override { return false; }

    int GetTransientType() const { return m_type; }
};

} // namespace Pellora::HapticRenderer
