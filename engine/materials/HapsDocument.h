#pragma once
// Material documents: parsing, version dispatch and the entry points of both document versions.
// The writers live beside their readers (HapsV5Writer.h, HapsV6Writer.h).
#include "engine/materials/HMaterial.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Pellora::HapticRenderer {

// 0 when the text was read into material, -1 otherwise. Nothing is thrown: text that is not one
// JSON value (numbers out of range included) gives -1 and leaves the material untouched.
int LoadHapsContent(const std::string& text, HMaterial& material);

// Version dispatch on a parsed document: a non-empty "m_version" must be a string and "5" selects
// version 5; otherwise "version" must be the string "6". 0 or -1 as above; never throws.
int ReadHapsDocument(const nlohmann::json& document, HMaterial& material);

} // namespace Pellora::HapticRenderer
