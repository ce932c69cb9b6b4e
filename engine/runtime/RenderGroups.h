#pragma once
// The groupings a render makes of the cells it selected: by protocol, then by discretisation value
// and rendering need. They are rebuilt for every render into storage that is kept between renders,
// so that a frame allocates nothing once the groups have grown to their working size.
#include "engine/runtime/BodyPartActuators.h"

#include <array>
#include <cstddef>
#include <vector>

namespace Pellora { namespace HapticRenderer {

// Cells of one protocol, in order of selection; protocols outside 0..2 are only noted.
struct ProtocolGroups {
    std::array<CellList, 3> m_cells;
    bool m_otherProtocol = false;

    void Clear()
    {
        for (CellList& cells : m_cells)
            cells.clear();
        m_otherProtocol = false;
    }
    const CellList& Of(int protocol) const { return m_cells[static_cast<std::size_t>(protocol)]; }
};

// Cells that share one rendering need within a discretisation group.
struct NeedGroup {
    int m_need = 0;
    CellList m_cells;
};

// Cells that share one discretisation value, split by need; with the clock of a sample walk.
struct DiscretisationGroup {
    double m_value = 0.0;
    std::vector<NeedGroup> m_needs; // the first m_needCount are in use
    std::size_t m_needCount = 0;
    double m_clockTime = 0.0;       // virtual render time of the group's next sample
    int m_sampleCount = 0;          // samples produced so far

    std::size_t NeedCount() const { return m_needCount; }
    NeedGroup& Need(std::size_t i) { return m_needs[i]; }
    const NeedGroup& Need(std::size_t i) const { return m_needs[i]; }
    // The first cell of the first need-group; groups are never empty.
    const Actuator& FirstCell() const { return *m_needs.front().m_cells.front(); }
};

class DiscretisationGroups {
public:
    void Clear()
    {
        m_order.clear();
    }

    std::size_t Size() const { return m_order.size(); }
    bool Empty() const { return m_order.empty(); }
    DiscretisationGroup& operator[](std::size_t i) { return m_pool[m_order[i]]; }
    const DiscretisationGroup& operator[](std::size_t i) const { return m_pool[m_order[i]]; }

    // Places a cell: into the group of its value and need, or into a new group, which goes to the
    // front when the cell runs at the maximum and to the end otherwise.
    void Add(Actuator* cell, double maximum);

private:
    std::vector<DiscretisationGroup> m_pool; // storage; grows, never shrinks
    std::vector<std::size_t> m_order;        // pool positions of the groups in use, in list order
};

}} // namespace Pellora::HapticRenderer
