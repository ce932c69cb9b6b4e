#pragma once
// The single owner of the engine's body trees, one per perception, made when first needed; the
// door through which the rest of the engine reaches body parts and cells.
#include "engine/runtime/BodyTree.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Pellora { namespace HapticRenderer {

class HMaterialManager;

// Tree selectors: a perception's tree, or all three.
enum : int { StiffnessTree = 0, TextureTree = 1, VibrationTree = 2, AllTrees = 3 };

class BodyTreeManager {
public:
    // The registry is not owned; every tree the manager makes refers to it.
    explicit BodyTreeManager(HMaterialManager& materialManager) : m_materialManager(&materialManager) {}
    ~BodyTreeManager();
    BodyTreeManager(const BodyTreeManager&) = delete;
    BodyTreeManager& operator=(const BodyTreeManager&) = delete;

    // Places the body parts of a device description; the ids placed, in description order.
    std::vector<std::int32_t> AddDevice(const char* description);

    bool CreateBodyPart(int perception, std::int32_t bodyPartId, int sizeX, int sizeY, int sizeZ, double sampleRate,
                        bool hd, bool frequency, bool transients, int protocol);
    bool DeleteBodyPart(int selector, std::int32_t bodyPartId);

    // Existing trees in the order stiffness, texture, vibration.
    std::vector<BodyTree*> SelectTrees(int selector);
    BodyTree* GetTree(int perception);
    const BodyTree* GetTree(int perception) const;

    BodyPartActuators* FindBodyPartActuators(int perception, std::int32_t bodyPartId);
    const BodyPartActuators* FindBodyPartActuators(int perception, std::int32_t bodyPartId) const;

    // Cells of each selected tree, appended tree by tree; duplicates are not removed.
    CellList ActuatorsOfBodyParts(int selector, const std::vector<std::int32_t>& bodyPartIds);
    CellList ActuatorsOfCommands(int selector, const std::vector<Command>& commands);

    // Bytes of the largest frame of these ids: 7 bits of frame time and every cell's reserved
    // bits, each id looked up in the vibration tree, else in the texture tree. Never negative.
    int GetFrameSize(const std::int32_t* bodyPartIds, std::size_t count) const;
    int GetFrameSize(const std::vector<std::int32_t>& bodyPartIds) const
    {
        return GetFrameSize(bodyPartIds.data(), bodyPartIds.size());
    }

    Actuator::Buffer* GetOutputBuffer(int perception, std::int32_t bodyPartId, int row, int column, int bufferType);
    int GetOutputBufferSize(int perception, std::int32_t bodyPartId, int row, int column, int bufferType);
    std::int64_t GetVectorStartingTime(int perception, std::int32_t bodyPartId, int row, int column) const;

    // Renders through the perception's tree with the registry's global intensity applied; 1 when
    // the material is not registered, lacks the perception or the tree does not exist.
    int RenderTargetAt(int materialId, int priority, int perception, const std::vector<Command>& commands,
                       TemporalTarget& clock, double targetTime, double frameTime, double intensity);
    int RenderEvent(int materialId, int perception, const std::vector<Command>& commands, Clock::TimePoint eventStart,
                    Clock::TimePoint now, double intensity, bool playing);

    HMaterialManager& GetMaterialManager() const { return *m_materialManager; }

    void RebuildDefaultNodes(int selector);
    void ClearOutputBuffers(bool force);

private:
    BodyTree& MakeTree(int perception);
    // The tree that renders a material in a perception, or null (then a render gives 1).
    BodyTree* RenderingTree(int materialId, int perception);
    double GlobalIntensity() const;

    std::array<std::unique_ptr<BodyTree>, 3> m_trees;
    HMaterialManager* m_materialManager; // never null
};

}} // namespace Pellora::HapticRenderer
