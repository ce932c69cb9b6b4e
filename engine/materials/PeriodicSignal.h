#pragma once

#include "engine/materials/ICurve.h"
#include "engine/materials/Sentinels.h"

namespace Pellora::HapticRenderer {

// `SignalType`, held in `m_signalType`.
enum SignalType : int {
    SignalUnknown = -1,
    SignalConstant = 0,
    SignalSine = 1,
    SignalSquare = 2,
    SignalTriangle = 3,
    SignalSawToothUp = 4,
    SignalSawToothDown = 5,
};

// +1 above 0, -1 below 0, 0 for 0 and NaN.
int Sign(double x);

// A waveform given by parameters. As a curve it evaluates at its own frequency and phase; as the
// carrier of a parametric note it is driven by the note's frequency and phase at each instant.
class PeriodicSignal : public ICurve {
public:
    double m_phase = 0.0;         // radians
    double m_amplitude = 0.0;
    double m_frequency = 1.0;     // Hz (cycles per abscissa unit)
    double m_verticalOffset = 0.0;
    int m_signalType = SignalSine;

    PeriodicSignal() = default;
    PeriodicSignal(double frequency, double amplitude)
        : m_amplitude(amplitude), m_frequency(frequency) {}
    PeriodicSignal(double frequency, double amplitude, int signalType)
        : m_amplitude(amplitude), m_frequency(frequency), m_signalType(signalType) {}
    PeriodicSignal(const PeriodicSignal&) = default;
    PeriodicSignal& operator=(const PeriodicSignal&) = default;

    double Evaluate(double t) const override { return EvaluateAt(t, m_frequency, m_phase); }
    double Evaluate(double t, double frequency) const { return EvaluateAt(t, frequency, m_phase); }
    // The wave at t for the given frequency and phase, in [-1, 1]. A frequency that is not positive
    // and finite falls back to the signal's own frequency and phase.
    double EvaluateAt(double t, double frequency, double phase) const;
    double GetMeanValue(double /*t*/, bool /*hd*/, int /*segment*/ = -2) const override
    {
        return kNoValue;
    }
    double GetLinearValue(double /*t*/, bool /*hd*/, int /*segment*/ = -2) const override
    {
        return m_amplitude;
    }
    int GetType() const override { return CurvePeriodicSignal; }
    bool IsEmpty() const override { return false; }
    // Two copies; the second's phase is increased by t.
    std::vector<CurvePtr> Split(double t) const override;

    double GetFrequency() const { return m_frequency; }
    double GetPhase() const { return m_phase; }
    void SetPhase(double phase) { m_phase = phase; }

private:
    // Steps after the frequency is settled: amplitude gate, waveform, amplitude and offset.
    double Shape(double x) const;
};

// Unit constant signal; evaluates to 1 everywhere.
extern const PeriodicSignal constantSignal;

} // namespace Pellora::HapticRenderer
