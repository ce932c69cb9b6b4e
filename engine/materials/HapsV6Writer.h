#pragma once
// Writer of `.haps` documents of version 6, the counterpart of ReadMaterialV6.
#include "engine/materials/HMaterial.h"

#include <string>

namespace Pellora::HapticRenderer {

// The material as compact version-6 text (keys in ascending byte order, values that are not
// finite as null, description bytes that are not UTF-8 as U+FFFD). Writes only the shapes the
// reader knows; the material is not changed.
std::string WriteMaterialV6(const HMaterial& material);

// The version-6 serialisation entry of the material library.
std::string SerializeHapsV6(const HMaterial& material);

} // namespace Pellora::HapticRenderer
