/*
 * Turns the names a game profile writes into the codes the engine uses, through std::map tables
 * filled during static initialisation. The side and body-part tables are copied from the body
 * model's own name lists by Index, and each lookup returns a fixed fallback code for a name its
 * table lacks.
 */
#include "service/NameTables.h"

#include "engine/runtime/BodyModel.h"

namespace Vornel {

namespace {

template <typename Names>
std::map<std::string, std::int32_t> Index(const Names& names)
{
    std::map<std::string, std::int32_t> index;
    // emplace never replaces an entry, so a name listed twice in a body model list keeps the code
    // of its first listing.
    for (const auto& n : names)
        index.emplace(n.name, n.code);
    return index;
}

template <typename Value>
Value Lookup(const std::map<std::string, Value>& table, const std::string& name, Value fallback)
{
    const auto it = table.find(name);
    return it == table.end() ? fallback : it->second;
}

} // namespace

const std::map<std::string, MixingMode> mixingNames = {
    {"Override", MixingOverride}, {"Merge", MixingMerge}, {"Unknown", MixingUnknown}};
const std::map<std::string, std::int32_t> lateralNames = Index(Pellora::HapticRenderer::lateralNames);
const std::map<std::string, std::int32_t> bodyPartNames = Index(Pellora::HapticRenderer::bodyPartGroupNames);

MixingMode MixingFromString(const std::string& name)
{
    return Lookup(mixingNames, name, MixingMode{MixingUnknown});
}

std::int32_t LateralFromString(const std::string& name)
{
    return Lookup(lateralNames, name, std::int32_t{-1});
}

std::int32_t BodyPartFromString(const std::string& name)
{
    return Lookup(bodyPartNames, name, std::int32_t{-1});
}

} // namespace Vornel
