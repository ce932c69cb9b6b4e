#pragma once
// One perception's picture of the body: the body model's nodes, the body parts placed on its
// leaves, and the targeting that turns command lists into sets of cells.
#include "engine/runtime/BodyPartActuators.h"
#include "engine/runtime/BodyPartNode.h"
#include "engine/runtime/Command.h"
#include "engine/runtime/Clock.h"
#include "engine/runtime/DeviceDescription.h"
#include "engine/runtime/RenderGroups.h"
#include "engine/runtime/TemporalTarget.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace Pellora { namespace HapticRenderer {

class HMaterial;
class HMaterialManager;

// What became of a body part offered to a tree.
enum class Placement {
    Placed,
    Refused,      // no leaf for the id, no default nodes, or the node already holds a body part
    GridNotBuilt, // the description cannot make a grid (a cell without its value report)
};

class BodyTree {
public:
    using Keys = std::vector<std::int32_t>;

    // The registry is not owned; rendering looks materials up in it.
    explicit BodyTree(HMaterialManager& materialManager) : m_materialManager(&materialManager) {}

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

    // Rendering of events into the cells. Completed loops, or -1 when no stream was rendered, 1
    // for a material that is not registered or lacks the perception.
    int RenderTargetAt(int materialId, int priority, int perception, double targetTime, double frameTime,
                       const std::vector<Command>& commands, TemporalTarget& clock, double intensity);
    // The start (playing) or stop render of the event-render cells; 1 when none is targeted, -1
    // when no sample times result.
    int RenderEvent(int materialId, int perception, Clock::TimePoint eventStart, Clock::TimePoint now,
                    const std::vector<Command>& commands, double intensity, bool playing);

    // Keeps the cells the priority may use this frame; a higher priority clears and claims a cell.
    static void ArbitratePriority(int priority, CellList& cells);
    static void GroupByProtocol(const CellList& cells, ProtocolGroups& out);
    static void GroupByDiscretisation(const CellList& cells, double maximum, DiscretisationGroups& out);
    static std::vector<CellList> GroupBySampleRate(const CellList& cells, double maximumRate);
    int RenderSampleRateStream(const HMaterial& material, int perception, double targetTime, double frameTime,
                               TemporalTarget& clock, const CellList& cells, double intensity);
    int RenderPointStream(const HMaterial& material, int perception, double targetTime, double frameTime,
                          TemporalTarget& clock, const CellList& cells, double intensity);
    void RenderSamples(DiscretisationGroups& groups, const std::vector<double>& times, double step,
                       const HMaterial& material, int perception, bool playing, double intensity);
    void RenderMaterialAt(DiscretisationGroup& group, const HMaterial& material, int perception, double sampleTime,
                          int sampleIndex, bool playing, double intensity);
    // The samples of a playing group at its sample times, each cell's written as one run from index 0.
    void RenderMaterialRun(DiscretisationGroup& group, const HMaterial& material, int perception,
                           const std::vector<double>& sampleTimes, double intensity);

    // Transient windows: the records of a window, times from its start, amplitudes scaled by the
    // material's gain and the intensity.
    void CollectTransients(const HMaterial& material, int perception, double start, double duration, double intensity,
                           std::vector<double>& records) const;
    std::vector<double> CollectTransients(const HMaterial& material, int perception, double start, double duration,
                                          double intensity) const;
    // Delivers the frame's transients (times relative to t); returns the new last transient time.
    double RenderTransientsStep(DiscretisationGroups& groups, const HMaterial& material, int perception, double t,
                                double lastTime, double lastTransientTime, double intensity);
    void RenderTransientsSpan(DiscretisationGroups& groups, const HMaterial& material, int perception, double start,
                              double end, double intensity, bool playing);

    HMaterialManager& GetMaterialManager() const { return *m_materialManager; }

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
    void AppendNodesOfGroup(BodyPartGroup group, Lateral side, Keys& out) const;
    void AppendDescendants(std::int32_t node, Keys& out) const;
    void AppendCellsOfGroup(BodyPartGroup group, Lateral side, CellList& out);
    void FeltFallback(const Command* commands, std::size_t count, CellList& out);
    void DropDuplicates(CellList& cells);
    const HMaterial* FindMaterial(int materialId) const;
    int RenderStream(int mode, const HMaterial& material, int perception, double targetTime, double frameTime,
                     TemporalTarget& clock, const CellList& cells, double intensity);

    std::vector<BodyPartNode> m_nodes;
    std::map<std::int32_t, BodyPartActuators> m_bodyParts;
    // Working space of the targeting, kept to spare allocations on every frame.
    CellList m_scratchCells;
    Keys m_positiveNodes;
    Keys m_negativeNodes;

    HMaterialManager* m_materialManager; // never null; a pointer so that trees can be assigned
    // Working space of rendering, kept between renders (cleared, never freed).
    CellList m_renderCells;
    ProtocolGroups m_protocolGroups;
    DiscretisationGroups m_groups;
    std::vector<double> m_amplitudes;
    std::vector<double> m_frequencies;
    std::vector<double> m_groupTimes;
    std::vector<int> m_runBands;
    std::vector<double> m_runAmplitudes;
    std::vector<double> m_runFrequencies;
    std::vector<double> m_records;
    std::vector<double> m_eventTimes;
};

}} // namespace Pellora::HapticRenderer
