#pragma once

// Values shared by every query of the material model.
namespace Pellora::HapticRenderer {

// No value at this abscissa: no note, a muted or outranked melody, an unsupported waveform,
// transient or interpolation type.
constexpr double kNoValue = -999.0;
// No frequency at note level; no such perception for the length queries.
constexpr double kNoFrequency = -1.0;
// Unfilled slot of a transient array.
constexpr double kUnfilled = -2.0;
// Segment argument: find the segment from the abscissa.
constexpr int kFindSegment = -2;
// Segment index of the abscissae before the first keyframe.
constexpr int kBeforeFirstKey = -1;

// Written out rather than derived so that results match to the last bit on every C runtime.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// Clamps a wave value into [-1, 1]; a value that is not a number (an infinite abscissa or
// length upstream) counts as silence rather than slipping past the clamp.
inline double ClampToUnit(double v)
{
    return v != v ? 0.0 : (v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v));
}

} // namespace Pellora::HapticRenderer
