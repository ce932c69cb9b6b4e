/*
 * Expands one hand-written table of 82 tree nodes into the per-field arrays the header exports, so
 * that every column comes from the same rows. Child lists become index ranges, and leaf body-part
 * ids get a reverse lookup array indexed by id. Level boundaries are kept as start indices. A
 * group's level, that level's nodes and a node's level then each come from one table read or a
 * short scan, without walking the tree.
 */
#include "engine/runtime/BodyModel.h"

namespace Pellora { namespace HapticRenderer {

namespace {

// One row per node, as the model is written down: group, side, parent, first and last child
// (-1 for a leaf), body-part id (-1 for an inner node).
struct Row {
    std::int32_t group, side, parent, firstChild, lastChild, bodyPartId;
};

// Rows go level by level, and every node's children sit at consecutive indices after it.
// NodeRange, kLevelStart and the bottom-up list rebuild in BodyTree all depend on that order.
constexpr Row kRows[kNodeCount] = {
    {0, 0, -1, 1, 2, -1},
    {100, 0, 0, 3, 6, -1},
    {101, 0, 0, 7, 9, -1},
    {200, 2, 1, 10, 12, -1},
    {200, 1, 1, 13, 15, -1},
    {201, 3, 1, 16, 17, -1},
    {202, 3, 1, -1, -1, 340},
    {203, 3, 2, -1, -1, 325},
    {204, 2, 2, 18, 20, -1},
    {204, 1, 2, 21, 23, -1},
    {300, 2, 3, -1, -1, 212},
    {301, 2, 3, -1, -1, 214},
    {302, 2, 3, 24, 25, -1},
    {300, 1, 4, -1, -1, 112},
    {301, 1, 4, -1, -1, 114},
    {302, 1, 4, 26, 27, -1},
    {303, 3, 5, -1, -1, 359},
    {304, 3, 5, -1, -1, 358},
    {305, 2, 8, -1, -1, 226},
    {306, 2, 8, -1, -1, 228},
    {307, 2, 8, 28, 29, -1},
    {305, 1, 9, -1, -1, 126},
    {306, 1, 9, -1, -1, 128},
    {307, 1, 9, 30, 31, -1},
    {400, 2, 12, -1, -1, 216},
    {401, 2, 12, 32, 36, -1},
    {400, 1, 15, -1, -1, 116},
    {401, 1, 15, 37, 41, -1},
    {402, 2, 20, -1, -1, 200},
    {403, 2, 20, 42, 46, -1},
    {402, 1, 23, -1, -1, 100},
    {403, 1, 23, 47, 51, -1},
    {500, 2, 25, 52, 54, -1},
    {501, 2, 25, 55, 57, -1},
    {502, 2, 25, 58, 60, -1},
    {503, 2, 25, 61, 63, -1},
    {504, 2, 25, 64, 66, -1},
    {500, 1, 27, 67, 69, -1},
    {501, 1, 27, 70, 72, -1},
    {502, 1, 27, 73, 75, -1},
    {503, 1, 27, 76, 78, -1},
    {504, 1, 27, 79, 81, -1},
    {505, 2, 29, -1, -1, 233},
    {506, 2, 29, -1, -1, 234},
    {507, 2, 29, -1, -1, 235},
    {508, 2, 29, -1, -1, 236},
    {509, 2, 29, -1, -1, 237},
    {505, 1, 31, -1, -1, 133},
    {506, 1, 31, -1, -1, 134},
    {507, 1, 31, -1, -1, 135},
    {508, 1, 31, -1, -1, 136},
    {509, 1, 31, -1, -1, 137},
    {600, 2, 32, -1, -1, 244},
    {601, 2, 32, -1, -1, 245},
    {602, 2, 32, -1, -1, 246},
    {600, 2, 33, -1, -1, 247},
    {601, 2, 33, -1, -1, 248},
    {602, 2, 33, -1, -1, 249},
    {600, 2, 34, -1, -1, 250},
    {601, 2, 34, -1, -1, 251},
    {602, 2, 34, -1, -1, 252},
    {600, 2, 35, -1, -1, 253},
    {601, 2, 35, -1, -1, 254},
    {602, 2, 35, -1, -1, 255},
    {600, 2, 36, -1, -1, 256},
    {601, 2, 36, -1, -1, 257},
    {602, 2, 36, -1, -1, 258},
    {600, 1, 37, -1, -1, 144},
    {601, 1, 37, -1, -1, 145},
    {602, 1, 37, -1, -1, 146},
    {600, 1, 38, -1, -1, 147},
    {601, 1, 38, -1, -1, 148},
    {602, 1, 38, -1, -1, 149},
    {600, 1, 39, -1, -1, 150},
    {601, 1, 39, -1, -1, 151},
    {602, 1, 39, -1, -1, 152},
    {600, 1, 40, -1, -1, 153},
    {601, 1, 40, -1, -1, 154},
    {602, 1, 40, -1, -1, 155},
    {600, 1, 41, -1, -1, 156},
    {601, 1, 41, -1, -1, 157},
    {602, 1, 41, -1, -1, 158},
};

template <typename F>
constexpr std::array<std::int32_t, kNodeCount> Column(F field)
{
    std::array<std::int32_t, kNodeCount> out{};
    for (int i = 0; i < kNodeCount; ++i)
        out[i] = field(kRows[i]);
    return out;
}

constexpr std::array<NodeRange, kNodeCount> Children()
{
    std::array<NodeRange, kNodeCount> out{};
    for (int i = 0; i < kNodeCount; ++i) {
        const Row& r = kRows[i];
        // A leaf gets an empty range. Otherwise the count is last minus first plus one, e.g. row 1
        // (3, 6) becomes {3, 4}, covering nodes 3 to 6.
        out[i] = r.firstChild < 0 ? NodeRange{0, 0} : NodeRange{r.firstChild, r.lastChild - r.firstChild + 1};
    }
    return out;
}

// Body-part ids lie in 100..359 (side 1..3, part code 0..59): a direct index keeps the lookup
// to one array read.
constexpr std::int32_t kFirstId = 100;
// Covers ids 100 to 399, so every id in the table (at most 359) has a slot.
constexpr std::int32_t kIdSpan = 300;

// Slots with no leaf stay -1, and each leaf writes its node index at id minus 100: id 340 lands in
// slot 240 with node 6. Node indices stay under 82, so int8_t holds them.
constexpr std::array<std::int8_t, kIdSpan> IdToNode()
{
    std::array<std::int8_t, kIdSpan> out{};
    for (auto& v : out)
        v = -1;
    for (int i = 0; i < kNodeCount; ++i)
        if (kRows[i].bodyPartId >= 0)
            out[kRows[i].bodyPartId - kFirstId] = static_cast<std::int8_t>(i);
    return out;
}

constexpr std::array<std::int8_t, kIdSpan> kIdToNode = IdToNode();

// The start index of each level, plus the total 82 as a sentinel. Consecutive differences equal
// nodesPerLevel, e.g. level 3 spans nodes 10 to 23.
constexpr std::array<std::int32_t, kLevelCount + 1> kLevelStart = {0, 1, 3, 10, 24, 32, 52, 82};

} // namespace

const std::array<BodyPartGroup, kNodeCount> nodeGroups = Column([](const Row& r) { return r.group; });
const std::array<Lateral, kNodeCount> nodeSides = Column([](const Row& r) { return r.side; });
const std::array<std::int32_t, kNodeCount> nodeParents = Column([](const Row& r) { return r.parent; });
const std::array<NodeRange, kNodeCount> nodeChildren = Children();
const std::array<std::int32_t, kNodeCount> nodeBodyPartIds = Column([](const Row& r) { return r.bodyPartId; });
const std::array<std::int32_t, kLevelCount> nodesPerLevel = {1, 2, 7, 14, 8, 20, 30};

std::int32_t BodyPartIdToNode(std::int32_t bodyPartId)
{
    // Rejects ids outside the slot range before indexing. Ids inside it that name no leaf yield
    // the stored -1.
    if (bodyPartId < kFirstId || bodyPartId >= kFirstId + kIdSpan)
        return -1;
    return kIdToNode[static_cast<std::size_t>(bodyPartId - kFirstId)];
}

Lateral BodyPartIdToSide(std::int32_t bodyPartId)
{
    // The side is read from the id itself: 212 gives 2 (left), which matches its leaf's row. The
    // node lookup only checks that the id is a leaf.
    return BodyPartIdToNode(bodyPartId) < 0 ? -1 : bodyPartId / 100;
}

bool GroupLevelRange(BodyPartGroup group, NodeRange& range)
{
    // Integer division truncates toward zero, so codes -99 to 99, GroupUnknown included, map to
    // level 0 and get the root's range. Only codes of -100 or less fail the lower check.
    const std::int32_t level = group / 100;
    if (level < 0 || level >= kLevelCount)
        return false;
    range = NodeRange{kLevelStart[level], nodesPerLevel[level]};
    return true;
}

std::int32_t NodeLevel(std::int32_t node)
{
    if (node < 0 || node >= kNodeCount)
        return -1;
    std::int32_t level = 0;
    // Advances while the next level starts at or before the node, and the sentinel 82 stops it for
    // every valid index. Node 24 passes starts 1, 3, 10 and 24 and returns level 4.
    while (kLevelStart[level + 1] <= node)
        ++level;
    return level;
}

}} // namespace Pellora::HapticRenderer
