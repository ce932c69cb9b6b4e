/*
 * Routes the engine's body part, cell and render requests to up to three per-perception body trees
 * in m_trees, indexed by StiffnessTree, TextureTree and VibrationTree. MakeTree makes a tree the
 * first time a device or body part needs it and builds its default nodes at once. Most other calls
 * pick existing trees through SelectTrees or GetTree and forward to them, so a perception without
 * a tree gives null, -1, 0 or an empty result. Render calls check the material and its perception
 * in the shared registry before the tree is reached, and multiply in the registry's global
 * intensity.
 */
#include "engine/runtime/BodyTreeManager.h"

#include "engine/runtime/FrameLimits.h"
#include "engine/materials/HMaterial.h"
#include "engine/materials/HMaterialManager.h"

#include <algorithm>
#include <limits>

namespace Pellora { namespace HapticRenderer {

namespace {

// Values of a device body part's "Perception".
constexpr std::uint8_t kDeviceVibrationAndTexture = 1;
constexpr std::uint8_t kDeviceStiffness = 3;

// Accepts only the three tree indexes 0 to 2, so AllTrees (3) and negative values are refused and
// never index m_trees.
bool IsPerception(int perception)
{
    return perception >= StiffnessTree && perception <= VibrationTree;
}

} // namespace

// The trees are released in the order vibration, texture, stiffness, before the array that holds
// them is destroyed.
BodyTreeManager::~BodyTreeManager()
{
    m_trees[VibrationTree].reset();
    m_trees[TextureTree].reset();
    m_trees[StiffnessTree].reset();
}

// The perception is used as an index without a check, so callers must pass 0 to 2. The result of
// BuildDefaultNodes is ignored and the new tree is returned either way.
BodyTree& BodyTreeManager::MakeTree(int perception)
{
    std::unique_ptr<BodyTree>& slot = m_trees[static_cast<std::size_t>(perception)];
    if (!slot) {
        slot = std::make_unique<BodyTree>(*m_materialManager);
        slot->BuildDefaultNodes();
    }
    return *slot;
}

std::vector<std::int32_t> BodyTreeManager::AddDevice(const char* text)
{
    std::vector<std::int32_t> placed;
    DeviceDescription description;
    // The code is not looked at: body parts read completely before a fault are placed as well.
    ParseDeviceDescription(text, description);
    for (const BodyPartDescription& part : description.m_bodyParts) {
        // Both trees are made before either placement, so a texture tree can exist even when
        // vibration refuses the part. Texture is offered the part only after vibration placed it,
        // and the id is reported only when both placed it; a part refused by texture stays placed
        // in vibration but is not reported.
        if (part.m_perception == kDeviceVibrationAndTexture) {
            BodyTree& vibration = MakeTree(VibrationTree);
            BodyTree& texture = MakeTree(TextureTree);
            const Placement first = vibration.AddActuator(part);
            // GridNotBuilt ends the whole device: earlier parts stay placed and the ids gathered
            // so far are returned, while a refusal only skips this part.
            if (first == Placement::GridNotBuilt)
                return placed;
            if (first != Placement::Placed)
                continue;
            const Placement second = texture.AddActuator(part);
            if (second == Placement::GridNotBuilt)
                return placed;
            if (second == Placement::Placed)
                placed.push_back(part.m_bodyPartId);
        } else if (part.m_perception == kDeviceStiffness) {
            const Placement p = MakeTree(StiffnessTree).AddActuator(part);
            if (p == Placement::GridNotBuilt)
                return placed;
            if (p == Placement::Placed)
                placed.push_back(part.m_bodyPartId);
        }
    }
    return placed;
}

bool BodyTreeManager::CreateBodyPart(int perception, std::int32_t bodyPartId, int sizeX, int sizeY, int sizeZ,
                                     double sampleRate, bool hd, bool frequency, bool transients, int protocol)
{
    if (!IsPerception(perception))
        return false;
    return MakeTree(perception).CreateBodyPart(bodyPartId, sizeX, sizeY, sizeZ, sampleRate, hd, frequency, transients,
                                               protocol);
}

bool BodyTreeManager::DeleteBodyPart(int selector, std::int32_t bodyPartId)
{
    // Each selected tree is asked to delete and its own result is ignored; the return only says
    // whether any tree matched, so AllTrees before any tree was made gives false.
    const std::vector<BodyTree*> trees = SelectTrees(selector);
    for (BodyTree* tree : trees)
        tree->DeleteBodyPart(bodyPartId);
    return !trees.empty();
}

std::vector<BodyTree*> BodyTreeManager::SelectTrees(int selector)
{
    std::vector<BodyTree*> out;
    // A selector outside 0 to 3 matches nothing and gives an empty list.
    for (int p = StiffnessTree; p <= VibrationTree; ++p)
        if (m_trees[static_cast<std::size_t>(p)] && (selector == AllTrees || selector == p))
            out.push_back(m_trees[static_cast<std::size_t>(p)].get());
    return out;
}

BodyTree* BodyTreeManager::GetTree(int perception)
{
    return IsPerception(perception) ? m_trees[static_cast<std::size_t>(perception)].get() : nullptr;
}

const BodyTree* BodyTreeManager::GetTree(int perception) const
{
    return IsPerception(perception) ? m_trees[static_cast<std::size_t>(perception)].get() : nullptr;
}

BodyPartActuators* BodyTreeManager::FindBodyPartActuators(int perception, std::int32_t bodyPartId)
{
    BodyTree* tree = GetTree(perception);
    return tree ? tree->FindBodyPartActuators(bodyPartId) : nullptr;
}

const BodyPartActuators* BodyTreeManager::FindBodyPartActuators(int perception, std::int32_t bodyPartId) const
{
    const BodyTree* tree = GetTree(perception);
    return tree ? tree->FindBodyPartActuators(bodyPartId) : nullptr;
}

CellList BodyTreeManager::ActuatorsOfBodyParts(int selector, const std::vector<std::int32_t>& bodyPartIds)
{
    CellList out;
    for (BodyTree* tree : SelectTrees(selector))
        tree->AppendCellsOfKeys(bodyPartIds.data(), bodyPartIds.size(), LateralGlobal, out);
    return out;
}

CellList BodyTreeManager::ActuatorsOfCommands(int selector, const std::vector<Command>& commands)
{
    CellList out, cells;
    for (BodyTree* tree : SelectTrees(selector)) {
        // GetActuators refills cells for each tree, and its contents are appended, so out holds
        // each tree's selection in stiffness, texture, vibration order.
        tree->GetActuators(commands.data(), commands.size(), cells);
        out.insert(out.end(), cells.begin(), cells.end());
    }
    return out;
}

int BodyTreeManager::GetFrameSize(const std::int32_t* bodyPartIds, std::size_t count) const
{
    // The count starts with 7 bits for the frame time. Ids missing from both trees add nothing,
    // and the stiffness tree is never consulted.
    std::int64_t bits = 7;
    for (std::size_t i = 0; i < count; ++i) {
        const BodyPartActuators* part = FindBodyPartActuators(VibrationTree, bodyPartIds[i]);
        if (!part)
            part = FindBodyPartActuators(TextureTree, bodyPartIds[i]);
        if (part)
            bits = std::min(bits + part->FrameBits64(), kFrameBitsSaturation);
    }
    // Rounds up to whole bytes: 7 + 10 = 17 bits gives (17 + 7) / 8 = 3 bytes, and no ids at all
    // give 1 byte.
    const std::int64_t bytes = (bits + 7) / 8;
    return static_cast<int>(std::min<std::int64_t>(bytes, std::numeric_limits<int>::max()));
}

Actuator::Buffer* BodyTreeManager::GetOutputBuffer(int perception, std::int32_t bodyPartId, int row, int column,
                                                   int bufferType)
{
    BodyTree* tree = GetTree(perception);
    return tree ? tree->GetOutputBuffer(bodyPartId, row, column, bufferType) : nullptr;
}

int BodyTreeManager::GetOutputBufferSize(int perception, std::int32_t bodyPartId, int row, int column, int bufferType)
{
    const Actuator::Buffer* buffer = GetOutputBuffer(perception, bodyPartId, row, column, bufferType);
    // A missing buffer and an empty one both give 0; sizes beyond the int range are clamped to the
    // int maximum.
    return buffer ? static_cast<int>(std::min<std::size_t>(buffer->size(), std::numeric_limits<int>::max())) : 0;
}

std::int64_t BodyTreeManager::GetVectorStartingTime(int perception, std::int32_t bodyPartId, int row, int column) const
{
    const BodyTree* tree = GetTree(perception);
    return tree ? tree->GetVectorStartingTime(bodyPartId, row, column) : -1;
}

BodyTree* BodyTreeManager::RenderingTree(int materialId, int perception)
{
    const HMaterial* material = m_materialManager->GetMaterial(materialId);
    // Null for an unregistered material, a material lacking the perception, a perception outside 0
    // to 2 or a tree not yet made.
    if (!material || !material->GetPerception(perception))
        return nullptr;
    return GetTree(perception);
}

double BodyTreeManager::GlobalIntensity() const
{
    return m_materialManager->GetGlobalIntensity();
}

int BodyTreeManager::RenderTargetAt(int materialId, int priority, int perception, const std::vector<Command>& commands,
                                    TemporalTarget& clock, double targetTime, double frameTime, double intensity)
{
    BodyTree* tree = RenderingTree(materialId, perception);
    if (!tree)
        return 1;
    // The tree receives the already scaled intensity and checks the material once more on its own.
    return tree->RenderTargetAt(materialId, priority, perception, targetTime, frameTime, commands, clock,
                                intensity * GlobalIntensity());
}

int BodyTreeManager::RenderEvent(int materialId, int perception, const std::vector<Command>& commands,
                                 Clock::TimePoint eventStart, Clock::TimePoint now, double intensity, bool playing)
{
    BodyTree* tree = RenderingTree(materialId, perception);
    if (!tree)
        return 1;
    return tree->RenderEvent(materialId, perception, eventStart, now, commands, intensity * GlobalIntensity(), playing);
}

void BodyTreeManager::RebuildDefaultNodes(int selector)
{
    for (BodyTree* tree : SelectTrees(selector))
        tree->BuildDefaultNodes();
}

void BodyTreeManager::ClearOutputBuffers(bool force)
{
    // Walks the array itself rather than a selector, so every tree that exists is cleared.
    for (const std::unique_ptr<BodyTree>& tree : m_trees)
        if (tree)
            tree->ClearOutputBuffers(force);
}

}} // namespace Pellora::HapticRenderer
