/*
 * Holds the name tables for signal, interpolation and transient types and the lookups in both
 * directions. A name lookup is one exact map search. A value lookup walks the table in name order
 * and returns the first match, so it scans the whole table when the value is absent.
 */
#include "engine/materials/HapsNameTables.h"

#include "engine/materials/ICurve.h"
#include "engine/materials/IHapticEffect.h"
#include "engine/materials/PeriodicSignal.h"

namespace Pellora::HapticRenderer {

const NameTable signalTypeNames = {
    {"Unknown", SignalUnknown},   {"Constant", SignalConstant},
    {"Sine", SignalSine},         {"Square", SignalSquare},
    {"Triangle", SignalTriangle}, {"SawToothUp", SignalSawToothUp},
    {"SawToothDown", SignalSawToothDown},
};

const NameTable interpolationTypeNames = {
    {"Unknown", InterpolationUnknown},
    {"Linear", InterpolationLinear},
    {"Cubic", InterpolationCubic},
};

const NameTable transientTypeNames = {
    {"Unknown", TransientUnknown},
    {"Simple", TransientSimple},
    {"Degressive", TransientDegressive},
};

bool FindNameValue(const NameTable& table, const std::string& name, int& value)
{
    const auto it = table.find(name);
    if (it == table.end())
        return false;
    // value is written only on a hit; a missing name leaves it unchanged.
    value = it->second;
    return true;
}

bool MatchesEnumValue(int value, const NameTable::value_type& entry)
{
    return entry.second == value;
}

const std::string* FindValueName(const NameTable& table, int value)
{
    for (const auto& entry : table) {
        if (MatchesEnumValue(value, entry))
            return &entry.first;
    }
    return nullptr;
}

} // namespace Pellora::HapticRenderer
