/*
 * Holds a body tree of the model's nodes and the body parts placed on its leaves, and turns
 * targeting commands into lists of actuator cells. Placing or deleting a part sets or clears the
 * leaf's id, then rebuilds every node's render keys bottom-up and felt keys top-down, so lookups
 * read precomputed lists. GetActuators collects the cells of sign-1 groups and removes those of
 * sign-1 groups' sign -1 counterparts, the groups with sign -1. When the positive groups reach no
 * placed part, it falls back to their nodes' felt keys. Returned lists hold addresses of cells
 * inside the stored grids.
 */
#include "engine/runtime/BodyTree.h"

#include "engine/runtime/BodyModel.h"

#include <algorithm>
#include <functional>

namespace Pellora { namespace HapticRenderer {

bool BodyTree::BuildDefaultNodes()
{
    std::vector<BodyPartNode> nodes;
    nodes.reserve(kNodeCount);
    for (int i = 0; i < kNodeCount; ++i) {
        Keys children;
        for (std::int32_t c : nodeChildren[static_cast<std::size_t>(i)])
            children.push_back(c);
        nodes.emplace_back(nodeGroups[static_cast<std::size_t>(i)], nodeSides[static_cast<std::size_t>(i)],
                           nodeParents[static_cast<std::size_t>(i)], std::move(children));
    }
    m_nodes = std::move(nodes);
    // Parts placed before a rebuild keep their grids. Their ids are written back onto the fresh
    // nodes and the lists rebuilt; with no parts, the fresh nodes keep empty lists.
    if (!m_bodyParts.empty()) {
        for (const auto& entry : m_bodyParts)
            m_nodes[static_cast<std::size_t>(entry.second.m_nodeIndex)].m_bodyPartId = entry.first;
        RecomputeNodeLists();
    }
    return true;
}

std::int32_t BodyTree::FreeNodeOf(std::int32_t bodyPartId) const
{
    const std::int32_t node = BodyPartIdToNode(bodyPartId);
    if (node < 0 || static_cast<std::size_t>(node) >= m_nodes.size())
        return -1;
    // A leaf is free only when no id sits on its node and the id has no grid yet. An empty node
    // vector, as before BuildDefaultNodes, refuses every id.
    if (m_nodes[static_cast<std::size_t>(node)].m_bodyPartId || m_bodyParts.count(bodyPartId))
        return -1;
    return node;
}

void BodyTree::Register(std::int32_t bodyPartId, BodyPartActuators&& grid)
{
    // The grid's node index comes from FreeNodeOf or from the same id, so it is in range here.
    // Every placement ends with a full rebuild of the lists.
    m_nodes[static_cast<std::size_t>(grid.m_nodeIndex)].m_bodyPartId = bodyPartId;
    m_bodyParts.emplace(bodyPartId, std::move(grid));
    RecomputeNodeLists();
}

Placement BodyTree::AddActuator(const BodyPartDescription& description)
{
    // Refused means the id names no free leaf; GridNotBuilt means the description produced no
    // grid.
    if (FreeNodeOf(description.m_bodyPartId) < 0)
        return Placement::Refused;
    auto grid = BodyPartActuators::FromDescription(description);
    if (!grid)
        return Placement::GridNotBuilt;
    Register(description.m_bodyPartId, std::move(*grid));
    return Placement::Placed;
}

bool BodyTree::CreateBodyPart(std::int32_t bodyPartId, int sizeX, int sizeY, int sizeZ, double sampleRate, bool hd,
                              bool frequency, bool transients, int protocol)
{
    const std::int32_t node = FreeNodeOf(bodyPartId);
    if (node < 0)
        return false;
    auto grid = BodyPartActuators::FromParameters(node, sizeX, sizeY, sizeZ, sampleRate, hd, frequency, transients,
                                                  protocol);
    if (!grid)
        return false;
    Register(bodyPartId, std::move(*grid));
    return true;
}

bool BodyTree::DeleteBodyPart(std::int32_t bodyPartId)
{
    const auto it = m_bodyParts.find(bodyPartId);
    if (it == m_bodyParts.end())
        return false;
    const std::size_t node = static_cast<std::size_t>(it->second.m_nodeIndex);
    if (node < m_nodes.size())
        m_nodes[node].m_bodyPartId.reset();
    // The part's cells are destroyed with the entry, so cell lists built before this call still
    // hold their addresses.
    m_bodyParts.erase(it);
    RecomputeNodeLists();
    return true;
}

bool BodyTree::RecomputeNodeLists()
{
    if (m_nodes.empty())
        return false;
    // Runs from the last index down. Children always come after their parent, so their render keys
    // are ready when the parent concatenates them, and a node's own id goes after its descendants'
    // ids.
    for (std::size_t i = m_nodes.size(); i-- > 0;) {
        BodyPartNode& node = m_nodes[i];
        node.m_renderKeys = ChildrenRenderKeys(static_cast<std::int32_t>(i));
        if (node.m_bodyPartId)
            node.m_renderKeys.push_back(*node.m_bodyPartId);
    }
    // Felt keys read the render keys of ancestors and children, so they need the completed first
    // pass.
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        m_nodes[i].m_feltKeys = FeltKeys(static_cast<std::int32_t>(i));
    return true;
}

BodyPartActuators* BodyTree::FindBodyPartActuators(std::int32_t bodyPartId)
{
    const auto it = m_bodyParts.find(bodyPartId);
    return it == m_bodyParts.end() ? nullptr : &it->second;
}

const BodyPartActuators* BodyTree::FindBodyPartActuators(std::int32_t bodyPartId) const
{
    const auto it = m_bodyParts.find(bodyPartId);
    return it == m_bodyParts.end() ? nullptr : &it->second;
}

bool BodyTree::NodeSelected(std::int32_t node, BodyPartGroup group, Lateral side) const
{
    // A negative index wraps to a large unsigned value and is rejected as well.
    if (static_cast<std::size_t>(node) >= m_nodes.size())
        return false;
    const BodyPartNode& n = m_nodes[static_cast<std::size_t>(node)];
    // The group must match exactly. A global request matches every node of the group, and global
    // or centre nodes match any side: group 300 with side 2 selects only node 10, with side 0 both
    // 10 and 13.
    return n.m_group == group
        && (side == LateralGlobal || n.m_side == LateralGlobal || n.m_side == LateralCenter || n.m_side == side);
}

void BodyTree::AppendNodesOfGroup(BodyPartGroup group, Lateral side, Keys& out) const
{
    NodeRange range;
    if (!GroupLevelRange(group, range))
        return;
    for (std::int32_t j : range)
        if (NodeSelected(j, group, side))
            out.push_back(j);
}

BodyTree::Keys BodyTree::GetNodesOfGroup(BodyPartGroup group, Lateral side) const
{
    Keys out;
    AppendNodesOfGroup(group, side, out);
    return out;
}

void BodyTree::AppendDescendants(std::int32_t node, Keys& out) const
{
    if (node < 0 || static_cast<std::size_t>(node) >= m_nodes.size() || !m_nodes[static_cast<std::size_t>(node)].m_children)
        return;
    // Depth-first preorder, each child before its own descendants: node 12 yields 24, 25, 32, 52,
    // 53, 54, 33 and so on.
    for (std::int32_t c : *m_nodes[static_cast<std::size_t>(node)].m_children) {
        out.push_back(c);
        AppendDescendants(c, out);
    }
}

BodyTree::Keys BodyTree::GetDescendants(std::int32_t node) const
{
    Keys out;
    AppendDescendants(node, out);
    return out;
}

BodyTree::Keys BodyTree::ChildrenRenderKeys(std::int32_t node) const
{
    Keys out;
    if (node < 0 || static_cast<std::size_t>(node) >= m_nodes.size() || !m_nodes[static_cast<std::size_t>(node)].m_children)
        return out;
    // Keys come out in child order; a child index outside the vector is skipped.
    for (std::int32_t c : *m_nodes[static_cast<std::size_t>(node)].m_children) {
        if (c < 0 || static_cast<std::size_t>(c) >= m_nodes.size())
            continue;
        const Keys& keys = m_nodes[static_cast<std::size_t>(c)].m_renderKeys;
        out.insert(out.end(), keys.begin(), keys.end());
    }
    return out;
}

BodyTree::Keys BodyTree::ActuatorKeysOfGroup(BodyPartGroup group, Lateral side) const
{
    Keys out;
    for (std::int32_t n : GetNodesOfGroup(group, side)) {
        const Keys& keys = m_nodes[static_cast<std::size_t>(n)].m_renderKeys;
        out.insert(out.end(), keys.begin(), keys.end());
    }
    return out;
}

BodyTree::Keys BodyTree::FeltKeys(std::int32_t node) const
{
    Keys result;
    if (node < 0 || static_cast<std::size_t>(node) >= m_nodes.size())
        return result;
    const BodyPartNode& n = m_nodes[static_cast<std::size_t>(node)];
    // A node that reaches a placed part itself has no felt keys.
    if (!n.m_renderKeys.empty())
        return result;
    const std::int32_t levelN = n.m_group / 100;
    std::int32_t a = n.m_parent;
    // Walks up at most m_ancestorDepth ancestors. It stops at the first ancestor that contributes
    // any key, at the root's parent -1, or at a disabled ancestor.
    for (std::int32_t i = 0;; ++i) {
        if (i >= m_ancestorDepth || !result.empty()) {
            const Keys children = ChildrenRenderKeys(node);
            result.insert(result.end(), children.begin(), children.end());
            return result;
        }
        if (a < 0 || static_cast<std::size_t>(a) >= m_nodes.size() || !m_nodes[static_cast<std::size_t>(a)].m_enabled)
            return result;
        const BodyPartNode& ancestor = m_nodes[static_cast<std::size_t>(a)];
        const std::int32_t levelA = ancestor.m_group / 100;
        for (std::int32_t k : ancestor.m_renderKeys) {
            const std::int32_t kNode = BodyPartIdToNode(k);
            if (kNode < 0 || static_cast<std::size_t>(kNode) >= m_nodes.size())
                continue;
            const std::int32_t levelK = m_nodes[static_cast<std::size_t>(kNode)].m_group / 100;
            // A key counts only if its leaf lies within m_maxLevelFromAncestor levels below the
            // ancestor and within m_maxLevelFromNode levels below the node. For empty node 24
            // (level 4) and ancestor 12 (level 3), key 244 on node 52 (level 6) is 3 below the
            // ancestor and 2 below the node.
            if (levelK - levelA <= m_maxLevelFromAncestor && levelK - levelN <= m_maxLevelFromNode)
                result.push_back(k);
        }
        a = ancestor.m_parent;
    }
}

void BodyTree::AppendCellsOfKeys(const std::int32_t* bodyPartIds, std::size_t count, Lateral side, CellList& out)
{
    // Ids with no placed part are skipped. Each placed part adds its cells on the requested side,
    // row by row.
    for (std::size_t i = 0; i < count; ++i)
        if (BodyPartActuators* part = FindBodyPartActuators(bodyPartIds[i]))
            part->AppendCellsOnSide(side, out);
}

CellList BodyTree::CellsOfKeys(const Keys& bodyPartIds, Lateral side)
{
    CellList out;
    AppendCellsOfKeys(bodyPartIds.data(), bodyPartIds.size(), side, out);
    return out;
}

void BodyTree::AppendCellsOfGroup(BodyPartGroup group, Lateral side, CellList& out)
{
    // The render keys of the group's nodes, walked in place of ActuatorKeysOfGroup's list.
    NodeRange range;
    if (!GroupLevelRange(group, range))
        return;
    for (std::int32_t j : range)
        if (NodeSelected(j, group, side)) {
            const Keys& keys = m_nodes[static_cast<std::size_t>(j)].m_renderKeys;
            // The same side filters both the group's nodes and, for centre parts, their columns.
            AppendCellsOfKeys(keys.data(), keys.size(), side, out);
        }
}

void BodyTree::DropDuplicates(CellList& cells)
{
    if (cells.size() < 2)
        return;
    // Keeps the first copy of every cell in order (and no null entry): a mark on each kept cell,
    // cleared again before returning.
    std::size_t kept = 0;
    for (Actuator* cell : cells) {
        // Needs every m_listed flag clear on entry. A cell already marked is skipped, so each
        // first occurrence keeps its position.
        if (cell == nullptr || cell->m_listed)
            continue;
        cell->m_listed = true;
        cells[kept++] = cell;
    }
    cells.resize(kept);
    // Clearing only the kept cells is enough, since every marked cell was kept.
    for (Actuator* cell : cells)
        cell->m_listed = false;
}

CellList BodyTree::GetActuators(const std::vector<Command>& commands)
{
    CellList out;
    GetActuators(commands.data(), commands.size(), out);
    return out;
}

void BodyTree::GetActuators(const Command* commands, std::size_t count, CellList& out)
{
    // Commands whose sign is neither 1 nor -1 are ignored. With no sign-1 command, the result
    // stays empty.
    out.clear();
    bool positive = false;
    for (std::size_t i = 0; i < count; ++i)
        if (commands[i].m_sign == 1) {
            positive = true;
            AppendCellsOfGroup(commands[i].m_group, commands[i].m_side, out);
        }
    if (!positive)
        return;
    // On this path the negative commands act on nodes inside FeltFallback, not on cells.
    if (out.empty()) {
        FeltFallback(commands, count, out);
        return;
    }
    DropDuplicates(out);

    // Member storage keeps its capacity from one call to the next.
    CellList& removed = m_scratchCells;
    removed.clear();
    for (std::size_t i = 0; i < count; ++i)
        if (commands[i].m_sign == -1)
            AppendCellsOfGroup(commands[i].m_group, commands[i].m_side, removed);
    if (removed.empty())
        return;
    // std::less gives a total order over unrelated pointers, which sort and binary_search need.
    // Each test is then logarithmic, and out keeps its order.
    std::sort(removed.begin(), removed.end(), std::less<Actuator*>());
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](Actuator* a) {
                                 return std::binary_search(removed.begin(), removed.end(), a, std::less<Actuator*>());
                             }),
              out.end());
}

void BodyTree::FeltFallback(const Command* commands, std::size_t count, CellList& out)
{
    // Kept between calls: targets that fall back are rendered every frame.
    Keys& positiveNodes = m_positiveNodes;
    Keys& negativeNodes = m_negativeNodes;
    positiveNodes.clear();
    negativeNodes.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const Command& c = commands[i];
        if (c.m_sign == 1) {
            AppendNodesOfGroup(c.m_group, c.m_side, positiveNodes);
        } else if (c.m_sign == -1) {
            const std::size_t first = negativeNodes.size();
            AppendNodesOfGroup(c.m_group, c.m_side, negativeNodes);
            const std::size_t last = negativeNodes.size();
            // Each selected node, then its descendants, as the removal order needs no more.
            for (std::size_t k = first; k < last; ++k)
                AppendDescendants(negativeNodes[k], negativeNodes);
        }
    }
    // Positive nodes repeated by overlapping commands are collapsed. Negatives only need sorting
    // for binary_search.
    std::sort(positiveNodes.begin(), positiveNodes.end());
    positiveNodes.erase(std::unique(positiveNodes.begin(), positiveNodes.end()), positiveNodes.end());
    std::sort(negativeNodes.begin(), negativeNodes.end());
    // A positive node is skipped when a negative command selected it or one of its ancestors.
    // Otherwise its felt keys' parts give all their cells, with no side split.
    for (std::int32_t n : positiveNodes) {
        if (std::binary_search(negativeNodes.begin(), negativeNodes.end(), n))
            continue;
        const Keys& felt = m_nodes[static_cast<std::size_t>(n)].m_feltKeys;
        AppendCellsOfKeys(felt.data(), felt.size(), LateralGlobal, out);
    }
    DropDuplicates(out);
}

std::int32_t BodyTree::MaxPoints(const CellList& cells)
{
    std::int32_t best = 0;
    for (const Actuator* a : cells) {
        // A cell without a points value counts as -1, so it never raises the result; an empty list
        // gives 0.
        const std::int32_t p = a->Characteristics().m_points ? *a->Characteristics().m_points : -1;
        best = std::max(best, p);
    }
    return best;
}

double BodyTree::MaxSampleRate(const CellList& cells)
{
    double best = 0.0;
    for (const Actuator* a : cells) {
        const auto& rate = a->Characteristics().m_sampleRate;
        // Cells without a rate are skipped, so 0 means no cell had one.
        if (rate && *rate > best)
            best = *rate;
    }
    return best;
}

Actuator::Buffer* BodyTree::GetOutputBuffer(std::int32_t bodyPartId, int row, int column, int type)
{
    BodyPartActuators* part = FindBodyPartActuators(bodyPartId);
    return part ? part->GetCellBuffer(row, column, type) : nullptr;
}

std::int64_t BodyTree::GetVectorStartingTime(std::int32_t bodyPartId, int row, int column) const
{
    const BodyPartActuators* part = FindBodyPartActuators(bodyPartId);
    // -1 means no such part and -2 no such cell; a cell whose start time is unset also gives -1.
    if (!part)
        return -1;
    const Actuator* cell = part->GetCell(row, column);
    if (!cell)
        return -2;
    return cell->m_startTime ? *cell->m_startTime : -1;
}

void BodyTree::ClearOutputBuffers(bool force)
{
    for (auto& entry : m_bodyParts)
        entry.second.ClearOutputBuffers(force);
}

}} // namespace Pellora::HapticRenderer
