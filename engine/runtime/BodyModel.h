#pragma once
// The built-in body model: 82 nodes in seven levels, from the whole body down to the phalanges,
// with the group codes and sides of the nodes and the body-part ids of the 56 leaves. Constant
// tables shared by every body tree.
#include <array>
#include <cstddef>
#include <cstdint>

namespace Pellora { namespace HapticRenderer {

using BodyPartGroup = std::int32_t; // level = code / 100; 0 is the whole body
using Lateral = std::int32_t;       // 0 global, 1 right, 2 left, 3 centre

enum : Lateral { LateralUnknown = -1, LateralGlobal = 0, LateralRight = 1, LateralLeft = 2, LateralCenter = 3 };
enum : BodyPartGroup { GroupUnknown = -1, GroupAll = 0 };

constexpr int kNodeCount = 82;
constexpr int kLevelCount = 7;
constexpr int kLeafCount = 56;

// A run of consecutive node indices (the children of a node are always listed in increasing,
// consecutive order).
struct NodeRange {
    std::int32_t first = 0;
    std::int32_t count = 0;

    struct Iterator {
        std::int32_t value;
        std::int32_t operator*() const { return value; }
        Iterator& operator++() { ++value; return *this; }
        bool operator!=(const Iterator& other) const { return value != other.value; }
        bool operator==(const Iterator& other) const { return value == other.value; }
    };
    Iterator begin() const { return {first}; }
    Iterator end() const { return {first + count}; }
    std::size_t size() const { return static_cast<std::size_t>(count); }
    bool empty() const { return count == 0; }
    std::int32_t operator[](std::size_t i) const { return first + static_cast<std::int32_t>(i); }
};

struct NamedCode {
    const char* name;
    std::int32_t code;
};

extern const std::array<BodyPartGroup, kNodeCount> nodeGroups;
extern const std::array<Lateral, kNodeCount> nodeSides;
extern const std::array<std::int32_t, kNodeCount> nodeParents;   // -1 for the root
extern const std::array<NodeRange, kNodeCount> nodeChildren;     // empty for a leaf
extern const std::array<std::int32_t, kNodeCount> nodeBodyPartIds; // -1 for an inner node
extern const std::array<std::int32_t, kLevelCount> nodesPerLevel;

// The 34 group names of the game profiles, "Unknown" (-1) first; names match case-sensitively.
// Defined here so that the engine and the backend, which reads the profiles, compile one table.
inline constexpr std::array<NamedCode, 34> bodyPartGroupNames = {{
    {"Unknown", -1},    {"All", 0},          {"Top", 100},        {"Down", 101},
    {"Arm", 200},       {"Head", 201},       {"Chest", 202},      {"Waist", 203},
    {"Leg", 204},       {"Upper_arm", 300},  {"Lower_arm", 301},  {"Hand", 302},
    {"Skull", 303},     {"Neck", 304},       {"Upper_leg", 305},  {"Lower_leg", 306},
    {"Foot", 307},      {"Palm", 400},       {"Finger", 401},     {"Sole", 402},
    {"Toe", 403},       {"Thumb", 500},      {"Index", 501},      {"Middle", 502},
    {"Ring", 503},      {"Pinky", 504},      {"Hallux", 505},     {"Index_toe", 506},
    {"Middle_toe", 507}, {"Ring_toe", 508},  {"Pinky_toe", 509},  {"First", 600},
    {"Second", 601},    {"Third", 602},
}};

// The five side names of the profiles' "Spatialization", "Unknow" (-1) first.
inline constexpr std::array<NamedCode, 5> lateralNames = {{
    {"Unknow", -1}, {"Global", 0}, {"Right", 1}, {"Left", 2}, {"Center", 3},
}};

// The leaf node of a body-part id, or -1 when the id names no leaf.
std::int32_t BodyPartIdToNode(std::int32_t bodyPartId);
// The side of a body-part id (its hundreds digit), or -1 when the id names no leaf.
Lateral BodyPartIdToSide(std::int32_t bodyPartId);

// The nodes of the level of a group code (code / 100, truncating); false when the level lies
// outside 0..6.
bool GroupLevelRange(BodyPartGroup group, NodeRange& range);

// The level of a node (0..6), or -1 for an index outside the model.
std::int32_t NodeLevel(std::int32_t node);

}} // namespace Pellora::HapticRenderer
