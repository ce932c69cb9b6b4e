// The body model's tables agree with each other; a few landmarks pin the content.
#include "engine/runtime/BodyModel.h"
#include "engine/runtime/Command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace {

using namespace Pellora::HapticRenderer;

TEST(BodyModel, TablesDescribeOneConsistentTree)
{
    std::int32_t sum = 0;
    for (std::int32_t n : nodesPerLevel)
        sum += n;
    EXPECT_EQ(sum, kNodeCount);
    EXPECT_EQ(nodesPerLevel, (std::array<std::int32_t, 7>{1, 2, 7, 14, 8, 20, 30}));

    int leaves = 0;
    std::set<std::int32_t> ids;
    for (int i = 0; i < kNodeCount; ++i) {
        const std::int32_t level = NodeLevel(i);
        ASSERT_GE(level, 0);
        // A node's group code lies in its level's hundred, and its level range contains it.
        EXPECT_EQ(nodeGroups[i] / 100, level) << i;
        NodeRange range;
        ASSERT_TRUE(GroupLevelRange(nodeGroups[i], range));
        EXPECT_TRUE(i >= range.first && i < range.first + range.count) << i;

        // Parent and children agree, and a parent lies one level up with a smaller index.
        if (i == 0) {
            EXPECT_EQ(nodeParents[i], -1);
        } else {
            const std::int32_t p = nodeParents[i];
            ASSERT_TRUE(p >= 0 && p < i) << i;
            EXPECT_EQ(NodeLevel(p), level - 1) << i;
            int seen = 0;
            for (std::int32_t c : nodeChildren[p])
                seen += c == i;
            EXPECT_EQ(seen, 1) << "node " << i << " is not listed once among its parent's children";
        }
        for (std::int32_t c : nodeChildren[i])
            EXPECT_EQ(nodeParents[c], i) << c;

        // Leaves are exactly the nodes with a body-part id; the id's hundreds digit is the side.
        const std::int32_t id = nodeBodyPartIds[i];
        EXPECT_EQ(nodeChildren[i].empty(), id >= 0) << i;
        if (id >= 0) {
            ++leaves;
            EXPECT_TRUE(ids.insert(id).second) << id;
            EXPECT_EQ(BodyPartIdToNode(id), i);
            EXPECT_EQ(BodyPartIdToSide(id), nodeSides[i]);
            EXPECT_EQ(id / 100, nodeSides[i]) << id;
            EXPECT_TRUE(id % 100 <= 59 && nodeSides[i] >= 1 && nodeSides[i] <= 3) << id;
        }
    }
    EXPECT_EQ(leaves, kLeafCount);

    // Up to level 5 a group has at most one node per side; each phalanx group has one node under
    // each of the ten fingers.
    std::map<std::pair<std::int32_t, std::int32_t>, int> perGroupSide;
    std::map<std::int32_t, std::set<std::int32_t>> phalanxParents;
    for (int i = 0; i < kNodeCount; ++i) {
        if (nodeGroups[i] < 600) {
            const int count = ++perGroupSide[std::make_pair(nodeGroups[i], nodeSides[i])];
            EXPECT_EQ(count, 1) << i;
        } else {
            phalanxParents[nodeGroups[i]].insert(nodeParents[i]);
        }
    }
    for (std::int32_t g : {600, 601, 602})
        EXPECT_EQ(phalanxParents[g], (std::set<std::int32_t>{32, 33, 34, 35, 36, 37, 38, 39, 40, 41}));
}

TEST(BodyModel, GroupNamesCoverEveryNodeGroup)
{
    std::set<std::int32_t> named;
    std::set<std::string> names;
    for (const NamedCode& n : bodyPartGroupNames) {
        named.insert(n.code);
        names.insert(n.name);
    }
    EXPECT_EQ(names.size(), 34u);
    EXPECT_STREQ(bodyPartGroupNames[0].name, "Unknown");
    EXPECT_EQ(bodyPartGroupNames[0].code, -1);
    std::set<std::int32_t> groups(nodeGroups.begin(), nodeGroups.end());
    groups.insert(-1);
    EXPECT_EQ(named, groups);
    EXPECT_STREQ(lateralNames[0].name, "Unknow");
    EXPECT_STREQ(lateralNames[4].name, "Center");
}

TEST(BodyModel, Landmarks)
{
    EXPECT_EQ(BodyPartIdToNode(212), 10);
    EXPECT_EQ(BodyPartIdToNode(340), 6);
    EXPECT_EQ(BodyPartIdToNode(100), 30);
    EXPECT_EQ(BodyPartIdToNode(158), 81);
    EXPECT_EQ(BodyPartIdToNode(358), 17);
    for (std::int32_t id : {-1, 0, 99, 101, 158 + 1, 300, 359 + 1, 999})
        EXPECT_EQ(BodyPartIdToNode(id), -1) << id;
    EXPECT_EQ(nodeChildren[20].first, 28);
    EXPECT_EQ(nodeChildren[20].count, 2);
    EXPECT_EQ(nodeChildren[29].first, 42);
    EXPECT_EQ(nodeChildren[29].count, 5);
    EXPECT_EQ(nodeChildren[31].first, 47);

    NodeRange range;
    EXPECT_TRUE(GroupLevelRange(150, range)); // level 1, though no node bears the code
    EXPECT_EQ(range.first, 1);
    for (std::int32_t g : {700, -150})
        EXPECT_FALSE(GroupLevelRange(g, range)) << g;
    EXPECT_TRUE(GroupLevelRange(-1, range)); // level 0 by truncation, but no node has group -1
    EXPECT_NE(nodeGroups[0], -1);
}

TEST(Command, TwelveByteRecordsLittleEndian)
{
    const Command commands[2] = {{1, 202, 3}, {-1, 600, 2}};
    unsigned char bytes[24];
    std::memcpy(bytes, commands, sizeof bytes);
    EXPECT_EQ(bytes[12], 0xFF); // -1 in the second record's first field
    EXPECT_EQ(bytes[4], 202);
    EXPECT_EQ(bytes[8], 3);
    EXPECT_TRUE(CommandEquals(commands[0], Command{1, 202, 3}));
    EXPECT_FALSE(CommandEquals(commands[0], Command{1, 202, 1}));
}

} // namespace
