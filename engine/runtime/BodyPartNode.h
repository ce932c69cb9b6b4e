#pragma once
// One node of a body tree, with the body-part id lists that targeting walks.
#include <cstdint>
#include <optional>
#include <vector>

namespace Pellora { namespace HapticRenderer {

struct BodyPartNode {
    std::int32_t m_group = 0;
    std::optional<std::int32_t> m_bodyPartId; // the body part placed here; absent while free
    std::int32_t m_side = 0;
    std::vector<std::int32_t> m_renderKeys; // body parts placed on this node or below it
    std::vector<std::int32_t> m_feltKeys;   // where a target here is felt when nothing is placed below
    std::int32_t m_parent = -1;
    std::optional<std::vector<std::int32_t>> m_children; // absent for a leaf
    bool m_enabled = true;

    BodyPartNode() = default;
    // A free node; the children list is kept only when it is not empty.
    BodyPartNode(std::int32_t group, std::int32_t side, std::int32_t parent, std::vector<std::int32_t> children)
        : m_group(group), m_side(side), m_parent(parent)
    {
        if (!children.empty())
            m_children = std::move(children);
    }
};

}} // namespace Pellora::HapticRenderer
