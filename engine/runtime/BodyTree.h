#pragma once
// One perception's picture of the body: the body model's nodes, the body parts placed on its
// leaves, and the targeting that turns command lists into sets of cells.
#include "engine/runtime/BodyPartActuators.h"
#include "engine/runtime/BodyPartNode.h"
#include "engine/runtime/Command.h"
#include "engine/runtime/DeviceDescription.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Pellora { namespace HapticRenderer {

// What became of a body part offered to a tree.
enum class Placement {
    Placed,
    Refused,      // no leaf for the id, no default nodes, or the node already holds a body part
    GridNotBuilt, // the description cannot make a grid (a cell without its value report)
};

class BodyTree {
public:
    using Keys = std::vector<std::int32_t>;

    BodyTree() = default;

    // Replaces the nodes by the body model's default ones. Body parts already registered keep
    // their nodes marked, so that nodes and registrations never disagree.
    bool BuildDefaultNodes();

    Placement AddActuator(const BodyPartDescription& description);
    bool CreateBodyPart(std::int32_t bodyPartId, int sizeX, int sizeY, int sizeZ, double sampleRate, bool hd,
                        bool frequency, bool transients, int protocol);
    bool DeleteBodyPart(std::int32_t bodyPartId);
    bool RecomputeNodeLists();

    BodyPartActuators* FindBodyPartActuators(std::int32_t bodyPartId);
    const BodyPartActuators* FindBodyPartActuators(std::int32_t bodyPartId) const;

    Keys GetNodesOfGroup(BodyPartGroup group, Lateral side) const;
    Keys GetDescendants(std::int32_t node) const;
    Keys ChildrenRenderKeys(std::int32_t node) const;
    Keys ActuatorKeysOfGroup(BodyPartGroup group, Lateral side) const;
    Keys FeltKeys(std::int32_t node) const;

    // Cells handed out stay valid until their body part is removed or the tree is assigned or
    // destroyed.
    CellList CellsOfKeys(const Keys& bodyPartIds, Lateral side);
    void AppendCellsOfKeys(const std::int32_t* bodyPartIds, std::size_t count, Lateral side, CellList& out);
    // The cells a list of targeting terms selects, each once, in order of first selection.
    CellList GetActuators(const std::vector<Command>& commands);
    void GetActuators(const Command* commands, std::size_t count, CellList& out);

    static std::int32_t MaxPoints(const CellList& cells);
    static double MaxSampleRate(const CellList& cells);

    Actuator::Buffer* GetOutputBuffer(std::int32_t bodyPartId, int row, int column, int type);
    // The cell's start time in microseconds; -1 without a body part or a start time, -2 outside
    // the grid.
    std::int64_t GetVectorStartingTime(std::int32_t bodyPartId, int row, int column) const;
    void ClearOutputBuffers(bool force);

    const std::vector<BodyPartNode>& Nodes() const { return m_nodes; }
    const std::map<std::int32_t, BodyPartActuators>& BodyParts() const { return m_bodyParts; }

    std::int32_t m_ancestorDepth = 0;
    std::int32_t m_maxLevelFromAncestor = 10;
    std::int32_t m_maxLevelFromNode = 10;

private:
    // The free node a body part may be placed on, or -1.
    std::int32_t FreeNodeOf(std::int32_t bodyPartId) const;
    void Register(std::int32_t bodyPartId, BodyPartActuators&& grid);
    bool NodeSelected(std::int32_t node, BodyPartGroup group, Lateral side) const;
    void AppendCellsOfGroup(BodyPartGroup group, Lateral side, CellList& out);
    void FeltFallback(const Command* commands, std::size_t count, CellList& out);
    void DropDuplicates(CellList& cells);

    std::vector<BodyPartNode> m_nodes;
    std::map<std::int32_t, BodyPartActuators> m_bodyParts;
    // Working space of the targeting, kept to spare allocations on every frame.
    std::vector<std::pair<Actuator*, std::size_t>> m_scratch;
    CellList m_scratchCells;
};

}} // namespace Pellora::HapticRenderer
