/*
 * Sorts the selected cells into discretisation groups, each split into need-groups, and reuses
 * pool slots and their cell lists from render to render. Clear empties only m_order, so every slot
 * keeps its vectors' capacity, and Add then hands new groups the positions 0, 1, 2 and so on in
 * turn.
 */
#include "engine/runtime/RenderGroups.h"

namespace Pellora { namespace HapticRenderer {

void DiscretisationGroups::Add(Actuator* cell, double maximum)
{
    const ActuatorCharacteristics& c = cell->Characteristics();
    const double value = c.GetDiscretisationValue();
    const int need = cell->RenderingNeed();

    // Groups match on exact equality of discretisation value, then of need, and only the first
    // m_needCount need slots count.
    for (std::size_t position : m_order) {
        DiscretisationGroup& group = m_pool[position];
        if (group.m_value != value)
            continue;
        for (std::size_t j = 0; j < group.m_needCount; ++j)
            if (group.m_needs[j].m_need == need) {
                group.m_needs[j].m_cells.push_back(cell);
                return;
            }
        if (group.m_needs.size() <= group.m_needCount)
            group.m_needs.emplace_back();
        NeedGroup& fresh = group.m_needs[group.m_needCount++];
        fresh.m_need = need;
        fresh.m_cells.clear();
        fresh.m_cells.push_back(cell);
        return;
    }

    // The positions in use are always 0 to Size()-1, so the count names the next free slot.
    const std::size_t position = m_order.size();
    if (m_pool.size() <= position)
        m_pool.emplace_back();
    DiscretisationGroup& group = m_pool[position];
    group.m_value = value;
    group.m_clockTime = 0.0;
    group.m_sampleCount = 0;
    if (group.m_needs.empty())
        group.m_needs.emplace_back();
    group.m_needCount = 1;
    NeedGroup& first = group.m_needs.front();
    first.m_need = need;
    first.m_cells.clear();
    first.m_cells.push_back(cell);

    // The sample rate is used first, then the point count, else 0. For example, a maximum of 1000
    // puts a group whose rate is 1000 ahead of all earlier groups.
    const double pace = c.m_sampleRate ? *c.m_sampleRate : (c.m_points ? static_cast<double>(*c.m_points) : 0.0);
    if (pace == maximum)
        m_order.insert(m_order.begin(), position);
    else
        m_order.push_back(position);
}

}} // namespace Pellora::HapticRenderer
