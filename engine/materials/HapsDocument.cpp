/*
 * Parses material text into a JSON value and hands it to the version-5 or version-6 reader, chosen
 * from its version keys. Both entry points catch every exception and answer -1, so neither parse
 * errors nor throws inside the readers reach the caller.
 */
#include "engine/materials/HapsDocument.h"

#include "engine/materials/HapsV5Reader.h"
#include "engine/materials/HapsV6Reader.h"
#include "engine/materials/JsonRead.h"

namespace Pellora::HapticRenderer {

namespace {

using nlohmann::json;

// The string of a non-empty version key; false for a key that is absent, empty or not a string.
bool VersionText(const json& document, const char* key, std::string& out)
{
    const json* value = JsonRead::Member(document, key);
    return value != nullptr && JsonRead::IsNonEmpty(*value) && JsonRead::ReadString(*value, out);
}

int Dispatch(const json& document, HMaterial& material)
{
    if (!document.is_object())
        return -1;

    std::string version;
    if (const json* v5 = JsonRead::Member(document, "m_version");
        v5 != nullptr && JsonRead::IsNonEmpty(*v5)) {
        if (!VersionText(document, "m_version", version))
            return -1;
        // A non-empty m_version other than "5" does not fail here; the document falls through to
        // the version key. For example, m_version "6" with version "6" is read as version 6.
        if (version == "5")
            return ReadMaterialV5(document, material) == 0 ? 0 : -1;
    }

    if (!VersionText(document, "version", version))
        return -1;
    if (version == "6")
        return ReadMaterialV6(document, material) == 0 ? 0 : -1;
    return -1;
}

} // namespace

int LoadHapsContent(const std::string& text, HMaterial& material)
{
    try {
        const json document = json::parse(text);
        return ReadHapsDocument(document, material);
    } catch (...) {
        return -1;
    }
}

int ReadHapsDocument(const json& document, HMaterial& material)
{
    try {
        return Dispatch(document, material);
    } catch (...) {
        return -1;
    }
}

} // namespace Pellora::HapticRenderer
