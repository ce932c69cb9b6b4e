#pragma once
// Writer of `.haps` documents of version 6, the counterpart of ReadMaterialV6.
#include "engine/materials/HMaterial.h"

#include <string>

namespace Pellora::HapticRenderer {

// The material as compact version-6 text (keys in ascending byte order, values that are not
// finite as null). Writes only the shapes the reader knows; the material is not changed. Throws
// the JSON library's error for a description that is not valid UTF-8.
std::string SerializeHapsV6(const HMaterial& material);

} // namespace Pellora::HapticRenderer
