#include "engine/materials/PeriodicSignal.h"

#include "engine/materials/Sentinels.h"

#include <algorithm>
#include <cmath>

namespace Pellora::HapticRenderer {

const PeriodicSignal constantSignal(1.0, 1.0, SignalConstant);

int Sign(double x)
{
    if (x > 0.0)
        return 1;
    if (x < 0.0)
        return -1;
    return 0;
}

namespace {

bool IsUsableFrequency(double f)
{
    return f > 0.0 && std::isfinite(f);
}

} // namespace

double PeriodicSignal::EvaluateAt(double t, double frequency, double phase) const
{
    if (!IsUsableFrequency(frequency)) {
        if (!IsUsableFrequency(m_frequency)) {
            // No frequency anywhere: the limit of a frequency going to 0, the wave held at its
            // phase. Falling back to the own frequency again would never end.
            return Shape(m_phase / kTwoPi);
        }
        frequency = m_frequency;
        phase = m_phase;
    }
    const double u = t + phase / (kTwoPi * frequency);
    return Shape(u * frequency);
}

double PeriodicSignal::Shape(double x) const
{
    if (std::fabs(m_amplitude) < 0.01)
        return 0.0;
    double w;
    switch (m_signalType) {
    case SignalConstant:
        w = 1.0;
        break;
    case SignalSine:
        w = std::sin(kTwoPi * x);
        break;
    case SignalSquare:
        w = Sign(std::sin(kTwoPi * x));
        break;
    case SignalTriangle: {
        const double y = x - 0.25;
        w = 1.0 - 4.0 * std::fabs(std::round(y) - y);
        break;
    }
    case SignalSawToothUp:
        w = 2.0 * (x - std::floor(x + 0.5));
        break;
    case SignalSawToothDown:
        // Mirror of the rising saw: falls from 1 to -1 over each cycle.
        w = -2.0 * (x - std::floor(x + 0.5));
        break;
    default:
        w = 0.0;
        break;
    }
    return ClampToUnit(w * m_amplitude + m_verticalOffset);
}

std::vector<CurvePtr> PeriodicSignal::Split(double t) const
{
    auto first = std::make_shared<PeriodicSignal>(*this);
    auto second = std::make_shared<PeriodicSignal>(*this);
    second->m_phase += t;
    return {first, second};
}

} // namespace Pellora::HapticRenderer
