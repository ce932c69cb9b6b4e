#pragma once
// Writer of version-5 material documents: keyframed curves only, some values fixed, and a
// stiffness form of its own. Compact text, object keys in ascending byte order.
#include "engine/materials/AnimationCurve.h"
#include "engine/materials/HMaterial.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Pellora::HapticRenderer {

// The material as compact JSON text; never throws for a material's content (bytes of the
// description that are not UTF-8 are written as U+FFFD).
std::string SerializeHapsV5(const HMaterial& material);

nlohmann::json WriteMaterialV5(const HMaterial& material);
nlohmann::json WriteMelodiesV5(const Perception& perception, bool firstMelodyIsTransientTrack);
nlohmann::json WriteTransientNotesV5(const Melody& melody);
nlohmann::json WriteParametricNotesV5(const Melody& melody);
nlohmann::json WriteKeyframesV5(const AnimationCurve& curve);

} // namespace Pellora::HapticRenderer
