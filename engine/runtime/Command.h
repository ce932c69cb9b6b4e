#pragma once
// The targeting term: a sign, a body-model group code and a side. Arrays of them cross the
// engine's C interface as 12-byte records.
#include "engine/runtime/BodyModel.h"

#include <cstdint>

namespace Pellora { namespace HapticRenderer {

struct Command {
    std::int32_t m_sign = 0;     // +1 adds the cells it selects, -1 removes them, other values are ignored
    BodyPartGroup m_group = 0;
    Lateral m_side = 0;
};

static_assert(sizeof(Command) == 12, "a command crosses the C interface as a 12-byte record");

inline bool CommandEquals(const Command& a, const Command& b)
{
    return a.m_sign == b.m_sign && a.m_group == b.m_group && a.m_side == b.m_side;
}

}} // namespace Pellora::HapticRenderer
