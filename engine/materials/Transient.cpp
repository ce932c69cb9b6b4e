#include "engine/materials/Transient.h"

#include "engine/materials/Sentinels.h"

#include <algorithm>
#include <cmath>

namespace Pellora::HapticRenderer {

double Transient::Evaluate(double t, double noteLength, bool hd) const
{
    switch (m_type) {
    case TransientSimple:
        if (!hd)
            return 1.0;
        return std::clamp(std::sin(kTwoPi * t * (1.0 / (noteLength / 2.0))), -1.0, 1.0);
    case TransientDegressive:
        if (!hd)
            return std::clamp(std::exp(-t), -1.0, 1.0);
        return std::clamp(std::sin(kTwoPi * t * (1.0 / (noteLength / 3.0))) * std::exp(-t), -1.0,
                          1.0);
    default:
        return kNoValue;
    }
}

double Transient::GetMeanFrequency(double /*t*/, double noteLength, bool /*hd*/) const
{
    switch (m_type) {
    case TransientSimple:
        return 1.0 / (noteLength / 2.0);
    case TransientDegressive:
        return 1.0 / (noteLength / 3.0);
    default:
        return kNoValue;
    }
}

} // namespace Pellora::HapticRenderer
