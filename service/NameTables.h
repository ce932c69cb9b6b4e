#pragma once
// The names through which a game profile writes mixing modes, sides and body-part groups. Sides
// and groups are indexed from the body model's own tables, so the profiles and the engine never
// disagree on a code.
#include <cstdint>
#include <map>
#include <string>

namespace Vornel {

// How an entry's material mixes with the events played before it: 0 Override, 1 Merge, 2 Unknown.
using MixingMode = std::int32_t;
enum : MixingMode { MixingOverride = 0, MixingMerge = 1, MixingUnknown = 2 };

// Exact, case-sensitive name lookups, built before main runs.
extern const std::map<std::string, MixingMode> mixingNames;
extern const std::map<std::string, std::int32_t> lateralNames;  // "Unknow" -1 .. "Center" 3
extern const std::map<std::string, std::int32_t> bodyPartNames; // "Unknown" -1 .. "Third" 602

// 2 (Unknown) for a name not in the table.
MixingMode MixingFromString(const std::string& name);
// -1 for a name not in the table.
std::int32_t LateralFromString(const std::string& name);
// -1 for a name not in the table.
std::int32_t BodyPartFromString(const std::string& name);

} // namespace Vornel
