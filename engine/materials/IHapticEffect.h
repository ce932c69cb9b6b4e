#pragma once

#include <memory>

namespace Pellora::HapticRenderer {

// `EffectType`: tells the effect families apart.
enum EffectType : int {
    EffectNone = -1,
    EffectParametricNote = 0,
    EffectTransient = 1,
};

// `TransientType`, held in a `Transient`'s `m_type`.
enum TransientType : int {
    TransientUnknown = -1,
    TransientSimple = 0,
    TransientDegressive = 1,
};

// What a note plays: its value and frequency at a note-local instant. Effects are shared by every
// copy of the note that refers to them.
class IHapticEffect {
public:
    virtual ~IHapticEffect() = default;

    virtual double Evaluate(double t, double noteLength, bool hd) const = 0;
    // Frequency that drives the effect's oscillation at t.
    virtual double GetMeanFrequency(double t, double noteLength, bool hd) const = 0;
    // Instantaneous frequency at t.
    virtual double GetFrequency(double t, double noteLength, bool hd) const = 0;
    // Envelope at t.
    virtual double GetAmplitude(double t, double noteLength) const = 0;
    virtual int GetType() const = 0;
    virtual bool IsEmpty() const = 0;

protected:
    IHapticEffect() = default;
    IHapticEffect(const IHapticEffect&) = default;
    IHapticEffect& operator=(const IHapticEffect&) = default;
};

using EffectPtr = std::shared_ptr<IHapticEffect>;

} // namespace Pellora::HapticRenderer
