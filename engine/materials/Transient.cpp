/*
 * Evaluates the two transient shapes and their mean frequency from the note length; an unknown
 * type yields kNoValue.
 */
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
        // The period is noteLength / 2: a 0.5 s note gives 4 Hz, two cycles over the note.
        return ClampToUnit(std::sin(kTwoPi * t * (1.0 / (noteLength / 2.0))));
    case TransientDegressive:
        if (!hd)
            return ClampToUnit(std::exp(-t));
        return ClampToUnit(std::sin(kTwoPi * t * (1.0 / (noteLength / 3.0))) * std::exp(-t));
    default:
        return kNoValue;
    }
}

// Matches the periods Evaluate uses in HD mode: noteLength / 2 and noteLength / 3.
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
