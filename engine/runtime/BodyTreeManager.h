#pragma once
// The single owner of the engine's body trees, one per perception, made when first needed; the
// door through which the rest of the engine reaches body parts and cells.
#include "engine/runtime/BodyTree.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Pellora { namespace HapticRenderer {

// Tree selectors: a perception's tree, or all three.
enum : int { StiffnessTree = 0, TextureTree = 1, VibrationTree = 2, AllTrees = 3 };

class BodyTreeManager {
public:
    BodyTreeManager() = default;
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

    void RebuildDefaultNodes(int selector);
    void ClearOutputBuffers(bool force);

private:
    BodyTree& MakeTree(int perception);

    std::array<std::unique_ptr<BodyTree>, 3> m_trees;
};

}} // namespace Pellora::HapticRenderer
