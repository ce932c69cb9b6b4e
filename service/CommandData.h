#pragma once
// The backend's targeting record: the engine's targeting term (sign, group, side) followed by two
// fields kept for the record's layout. Only the first three cross into the engine.
#include "engine/api/Vossa.h"

#include <cstdint>

namespace Vornel {

struct CommandData {
    std::int32_t m_sign = 0;       // 1 for every target read from a profile
    std::int32_t m_group = -1;     // body-part group code
    std::int32_t m_side = -1;      // side code
    std::int32_t m_reserved0 = -1; // never read
    std::int32_t m_reserved1 = -1; // never read

    Vossa::Command ToCommand() const { return Vossa::Command{m_sign, m_group, m_side}; }
};

static_assert(sizeof(CommandData) == 20, "five 32-bit fields");

} // namespace Vornel
