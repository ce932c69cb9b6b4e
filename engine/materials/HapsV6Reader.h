#pragma once
// Reader of `.haps` documents of version 6 (snake_case keys).
#include "engine/materials/HMaterial.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace Pellora::HapticRenderer {

// (minimum, maximum) in hertz onto which normalised pitches map.
using PitchRange = std::pair<double, double>;

// Version-6 documents always map pitches onto 0 to 1000 Hz; a perception's own
// "frequency_range" is not applied.
constexpr double kPitchMinimumV6 = 0.0;
constexpr double kPitchMaximumV6 = 1000.0;

// Fills material from a parsed version-6 document: 0, or -1 for a null document and for a
// material "description" that is not a string, a "gain" that is not a number or a tag that is not
// a string (the material may then hold perceptions already read). Below the material the reading
// is lenient: wrong-typed keys keep their starting values and unreadable elements are left out.
// Throws nothing but std::bad_alloc.
int ReadMaterialV6(const nlohmann::json& document, HMaterial& material);

} // namespace Pellora::HapticRenderer
