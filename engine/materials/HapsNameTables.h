#pragma once
// Names of the enum values that `.haps` documents of version 6 carry as text.
#include <map>
#include <string>

namespace Pellora::HapticRenderer {

// Exact, case-sensitive name to enum value, walked in name order.
using NameTable = std::map<std::string, int>;

extern const NameTable signalTypeNames;        // `SignalType`
extern const NameTable interpolationTypeNames; // `InterpolationType`
extern const NameTable transientTypeNames;     // `TransientType`

// The value of an exact name; false for a name the table does not hold.
bool FindNameValue(const NameTable& table, const std::string& name, int& value);

// True when the entry's value equals the captured value.
bool MatchesEnumValue(int value, const NameTable::value_type& entry);

// The first name in name order whose value equals value, or none.
const std::string* FindValueName(const NameTable& table, int value);

} // namespace Pellora::HapticRenderer
