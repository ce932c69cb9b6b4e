// Body trees: placing and removing body parts, the nodes' key lists, and targeting.
#include "DescriptionBuilder.h"

#include "engine/materials/HMaterialManager.h"
#include "engine/runtime/BodyTree.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace Pellora::HapticRenderer;
using namespace RuntimeTests;
using Keys = std::vector<std::int32_t>;

// Every tree the helpers below build is constructed against this one manager, so a tree and its
// copies refer to the same object.
HMaterialManager registry; // no material is rendered here

// Builds a body part through the real parser rather than by hand: a height x angle grid with one
// band, two points, one transient and perception 1. The default 1 x 2 grid gives the two cells
// later tests count on. The parse is expected to succeed, and .at(0) throws if no part came out.
BodyPartDescription Part(int id, int height = 1, int angle = 2, int offset = 0)
{
    DeviceDescription d;
    EXPECT_EQ(ParseDeviceDescription(DeviceJson({BodyPartJson(id, height, angle, 1, 2, 1, 1, offset)}).dump().c_str(), d),
              DescriptionRead);
    return d.m_bodyParts.at(0);
}

// Builds the default nodes before placing anything, since a bare tree refuses every part. Each
// part is expected to be Placed, and a failing id is printed.
BodyTree TreeWith(const std::vector<BodyPartDescription>& parts)
{
    BodyTree tree(registry);
    tree.BuildDefaultNodes();
    for (const BodyPartDescription& p : parts)
        EXPECT_EQ(tree.AddActuator(p), Placement::Placed) << p.m_bodyPartId;
    return tree;
}

// The cells of body parts, in grid order, optionally only some columns.
CellList CellsOf(BodyTree& tree, std::int32_t id, std::vector<int> columns = {})
{
    // The part must already be placed, because the pointer is used unchecked. An empty column list
    // keeps every cell; otherwise only the listed column indices are kept in each row.
    CellList out;
    BodyPartActuators* part = tree.FindBodyPartActuators(id);
    for (std::size_t r = 0; r < part->RowCount(); ++r)
        for (std::size_t c = 0; c < part->Rows()[r].size(); ++c)
            if (columns.empty() || std::find(columns.begin(), columns.end(), int(c)) != columns.end())
                out.push_back(part->GetCell(int(r), int(c)));
    return out;
}

// Turns a list into a set so that targeting results can be compared without regard to order or
// repeats.
std::set<Actuator*> AsSet(const CellList& cells)
{
    return std::set<Actuator*>(cells.begin(), cells.end());
}

TEST(BodyTree, PlacingAndRemovingBodyParts)
{
    // Without BuildDefaultNodes there is no node to attach to, so placing, creating and
    // recomputing all fail and group lookups find nothing.
    BodyTree bare(registry);
    EXPECT_EQ(bare.AddActuator(Part(212)), Placement::Refused); // no default nodes
    EXPECT_FALSE(bare.CreateBodyPart(212, 1, 1, 1, 100.0, false, false, false, 0));
    EXPECT_FALSE(bare.RecomputeNodeLists());
    EXPECT_TRUE(bare.GetNodesOfGroup(200, 0).empty());

    // Part 212 lands on node 10, which then carries its id.
    BodyTree tree = TreeWith({Part(212)});
    const BodyPartActuators* first = tree.FindBodyPartActuators(212);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tree.Nodes()[10].m_bodyPartId, 212);
    // A second part with a taken id is refused even with another grid, and the first part's object
    // and two cells are untouched.
    EXPECT_EQ(tree.AddActuator(Part(212, 3, 3)), Placement::Refused);
    EXPECT_EQ(tree.FindBodyPartActuators(212), first);
    EXPECT_EQ(first->CellCount(), 2u);
    // 999 matches no default node, so it cannot be placed.
    EXPECT_EQ(tree.AddActuator(Part(999)), Placement::Refused);
    EXPECT_FALSE(tree.CreateBodyPart(212, 1, 1, 1, 100.0, false, false, false, 0));

    // With its value reports removed, the part's grid cannot be built. The outcome is reported as
    // GridNotBuilt rather than Refused, and neither the node nor the id lookup keeps a trace of
    // it.
    BodyPartDescription unbuildable = Part(112);
    unbuildable.m_valueReports.clear();
    EXPECT_EQ(tree.AddActuator(unbuildable), Placement::GridNotBuilt);
    EXPECT_FALSE(tree.Nodes()[13].m_bodyPartId); // the node stays free
    EXPECT_EQ(tree.FindBodyPartActuators(112), nullptr);

    // Deleting frees the node and empties the root's render keys, so a second delete fails and the
    // id can be created again.
    EXPECT_TRUE(tree.DeleteBodyPart(212));
    EXPECT_FALSE(tree.Nodes()[10].m_bodyPartId);
    EXPECT_TRUE(tree.Nodes()[0].m_renderKeys.empty());
    EXPECT_FALSE(tree.DeleteBodyPart(212));
    EXPECT_TRUE(tree.CreateBodyPart(212, 2, 1, 1, 100.0, false, false, false, 0));
    EXPECT_EQ(tree.FindBodyPartActuators(212)->CellCount(), 2u);
}

TEST(BodyTree, RenderKeysGatherChildrenFirst)
{
    // Parts are added in the order 340, 112, 212, 200, 233, yet the root lists them 212, 112, 340,
    // 200, 233. Key order follows the tree's children, not the order of insertion.
    BodyTree tree = TreeWith({Part(340), Part(112), Part(212), Part(200), Part(233)});
    EXPECT_EQ(tree.Nodes()[0].m_renderKeys, (Keys{212, 112, 340, 200, 233}));
    EXPECT_EQ(tree.Nodes()[3].m_renderKeys, (Keys{212}));
    EXPECT_EQ(tree.Nodes()[20].m_renderKeys, (Keys{200, 233}));
    // Node 1 gathers only the arm-side parts, while nodes 6 and 82 have no placed descendants.
    EXPECT_EQ(tree.ChildrenRenderKeys(1), (Keys{212, 112, 340}));
    EXPECT_TRUE(tree.ChildrenRenderKeys(6).empty());
    EXPECT_TRUE(tree.ChildrenRenderKeys(82).empty());
    // Side 0 of group 200 yields both 212 and 112, and side 1 yields 112 alone.
    EXPECT_EQ(tree.ActuatorKeysOfGroup(200, 0), (Keys{212, 112}));
    EXPECT_EQ(tree.ActuatorKeysOfGroup(200, 1), (Keys{112}));
    // Nothing is felt elsewhere while no ancestor is climbed.
    for (const BodyPartNode& n : tree.Nodes())
        EXPECT_TRUE(n.m_feltKeys.empty());

    // Rebuilding the default nodes keeps the placed parts' nodes marked.
    tree.BuildDefaultNodes();
    // Rebuilding the default nodes keeps node 10 tied to 212 and the root keys intact, so 212 is
    // still refused as a duplicate.
    EXPECT_EQ(tree.Nodes()[10].m_bodyPartId, 212);
    EXPECT_EQ(tree.Nodes()[0].m_renderKeys, (Keys{212, 112, 340, 200, 233}));
    EXPECT_EQ(tree.AddActuator(Part(212)), Placement::Refused);
}

TEST(BodyTree, NodeLookups)
{
    BodyTree tree = TreeWith({});
    // Group 600 maps to five nodes per side, three apart: 67..79 on side 1 and 52..64 on side 2.
    EXPECT_EQ(tree.GetNodesOfGroup(600, 1), (Keys{67, 70, 73, 76, 79}));
    EXPECT_EQ(tree.GetNodesOfGroup(600, 2), (Keys{52, 55, 58, 61, 64}));
    EXPECT_EQ(tree.GetNodesOfGroup(202, 2), (Keys{6}));
    EXPECT_TRUE(tree.GetNodesOfGroup(200, 3).empty());
    // Side 0 returns both sided nodes of group 200, while side 3 matches none.
    EXPECT_EQ(tree.GetNodesOfGroup(200, 0), (Keys{3, 4}));
    EXPECT_EQ(tree.GetNodesOfGroup(100, 2), (Keys{1})); // an unsided node for any side
    // Negative, unused and out-of-range group numbers all give an empty list rather than failing.
    for (int g : {-1, 150, 700, -150})
        EXPECT_TRUE(tree.GetNodesOfGroup(g, 0).empty()) << g;
    // The expected lists are compared as vectors, so the traversal order is part of the contract.
    // Under node 12, each of 32..36 comes straight before its three children.
    EXPECT_EQ(tree.GetDescendants(20), (Keys{28, 29, 42, 43, 44, 45, 46}));
    EXPECT_EQ(tree.GetDescendants(12), (Keys{24, 25, 32, 52, 53, 54, 33, 55, 56, 57, 34, 58, 59, 60, 35, 61, 62, 63, 36,
                                             64, 65, 66}));
    // A leaf and a negative index both have no descendants.
    EXPECT_TRUE(tree.GetDescendants(81).empty());
    EXPECT_TRUE(tree.GetDescendants(-1).empty());
}

TEST(BodyTree, TargetingTerms)
{
    BodyTree tree = TreeWith({Part(212), Part(112), Part(340, 2, 4), Part(216), Part(244), Part(200), Part(233)});
    // Each term is {sign, group, side}. The result is taken as a set, so only membership is
    // checked here; order is tested separately below.
    const auto select = [&](std::vector<Command> commands) { return AsSet(tree.GetActuators(commands)); };
    std::set<Actuator*> all;
    for (int id : {212, 112, 340, 216, 244, 200, 233})
        for (Actuator* a : CellsOf(tree, id))
            all.insert(a);
    // The full selection minus the cells of the given parts, used as the expected result of
    // negative terms.
    const auto without = [&](std::vector<int> ids) {
        std::set<Actuator*> s = all;
        for (int id : ids)
            for (Actuator* a : CellsOf(tree, id))
                s.erase(a);
        return s;
    };

    EXPECT_EQ(select({{1, 0, 0}}), all);
    // Removing group 200 on side 2 takes out 212, 216 and 244 and leaves every other part.
    EXPECT_EQ(select({{1, 0, 0}, {-1, 200, 2}}), without({212, 216, 244}));
    // A negative term with nothing selected before it yields nothing, and so does an empty command
    // list.
    EXPECT_TRUE(select({{-1, 200, 0}}).empty());
    EXPECT_TRUE(select({}).empty());
    // Part 340 has four columns; side 1 of group 202 selects only columns 2 and 3, half of the
    // median part.
    EXPECT_EQ(select({{1, 202, 1}}), AsSet(CellsOf(tree, 340, {2, 3})));
    // Group 307 on side 2 reaches both 200 and 233.
    EXPECT_EQ(select({{1, 307, 2}}), AsSet([&] {
                  CellList c = CellsOf(tree, 200);
                  for (Actuator* a : CellsOf(tree, 233))
                      c.push_back(a);
                  return c;
              }()));
    // A negative term on a median part removes only its half.
    EXPECT_EQ(select({{1, 202, 0}, {-1, 202, 2}}), AsSet(CellsOf(tree, 340, {2, 3})));
    // Signs other than +1 and -1 are ignored; groups without nodes select and remove nothing.
    EXPECT_EQ(select({{1, 0, 0}, {0, 200, 0}, {2, 0, 0}, {-1, 150, 0}, {-1, -1, 0}}), all);
    // With no valid sign in any term, nothing is selected.
    EXPECT_TRUE(select({{0, 0, 0}, {2, 0, 0}}).empty());
    // Positive terms on groups without nodes add nothing.
    EXPECT_TRUE(select({{1, 700, 0}, {1, -1, 0}}).empty());
}

TEST(BodyTree, CellsComeOnceInOrderOfFirstSelection)
{
    BodyTree tree = TreeWith({Part(212), Part(112)});
    const CellList right = CellsOf(tree, 112), left = CellsOf(tree, 212);
    CellList expected = right;
    expected.insert(expected.end(), left.begin(), left.end());
    // The first term (group 300, side 1) selects 112, so 112's cells lead. The later terms add
    // only 212's cells, which were not yet chosen.
    EXPECT_EQ(tree.GetActuators({{1, 300, 1}, {1, 0, 0}, {1, 300, 0}}), expected);
    // The same term twice still yields the four cells of the two parts, once each.
    EXPECT_EQ(tree.GetActuators({{1, 0, 0}, {1, 0, 0}}).size(), 4u);

    // Many overlapping terms: no duplicates, first-selection order kept.
    std::vector<Command> many;
    // The terms alternate between groups 0 and 300 over sides 0..2. Term 0 is {1, 0, 0}, so the
    // first cell is the first cell of 212, which leads the root's keys.
    for (int i = 0; i < 50; ++i)
        many.push_back({1, i % 2 ? 300 : 0, i % 3});
    const CellList cells = tree.GetActuators(many);
    EXPECT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells.front(), left.front());
}

TEST(BodyTree, FeltFallback)
{
    BodyTree tree = TreeWith({});
    // With no parts placed there is nothing to select, even by the whole-body term.
    EXPECT_TRUE(tree.GetActuators({{1, 0, 0}, {-1, 307, 0}}).empty());

    // With an ancestor to climb, a target on an empty node is felt on the body parts of its
    // parent's subtree, unless a negative term excludes the node or one of its ancestors.
    tree = TreeWith({Part(212)});
    // Felt keys are only filled in by RecomputeNodeLists, so it must run after the ancestor depth
    // is changed.
    tree.m_ancestorDepth = 1;
    tree.RecomputeNodeLists();
    EXPECT_EQ(tree.Nodes()[11].m_feltKeys, (Keys{212})); // Lower_arm, Left, under Arm, Left
    EXPECT_TRUE(tree.Nodes()[14].m_feltKeys.empty());    // nothing on the right arm
    EXPECT_EQ(tree.FeltKeys(11), (Keys{212}));
    EXPECT_TRUE(tree.FeltKeys(10).empty()); // a node with keys of its own
    // Group 301 on side 2 targets the empty left lower arm and falls back to 212.
    EXPECT_EQ(AsSet(tree.GetActuators({{1, 301, 2}})), AsSet(CellsOf(tree, 212)));
    // A negative term on group 200, side 2, excludes an ancestor of the target, so the fallback is
    // dropped too.
    EXPECT_TRUE(tree.GetActuators({{1, 301, 2}, {-1, 200, 2}}).empty());
    EXPECT_TRUE(tree.GetActuators({{1, 301, 1}}).empty());

    // The felt keys are recomputed again after the level limit changes.
    tree.m_maxLevelFromNode = -1; // the found key lies on the node's own level: too far
    tree.RecomputeNodeLists();
    EXPECT_TRUE(tree.Nodes()[11].m_feltKeys.empty());
}

TEST(BodyTree, CellAccessors)
{
    BodyTree tree = TreeWith({Part(212, 2, 3)});
    // The second argument of 1 and the fourth of 2 give part 112 two rows of one column, as the
    // lookups below show.
    ASSERT_TRUE(tree.CreateBodyPart(112, 1, 1, 2, 250.0, true, true, true, EventRender));
    // A missing part answers -1, a cell outside the grid answers -2, and a cell that exists but
    // has no start time set also answers -1.
    EXPECT_EQ(tree.GetVectorStartingTime(340, 0, 0), -1);
    EXPECT_EQ(tree.GetVectorStartingTime(112, 2, 0), -2);
    EXPECT_EQ(tree.GetVectorStartingTime(112, -1, 0), -2);
    EXPECT_EQ(tree.GetVectorStartingTime(112, 0, 1), -2);
    EXPECT_EQ(tree.GetVectorStartingTime(112, 1, 0), -1);
    tree.FindBodyPartActuators(112)->GetCell(1, 0)->m_startTime = 1234;
    EXPECT_EQ(tree.GetVectorStartingTime(112, 1, 0), 1234);

    // Part 212 is 2 x 3, so (1, 2) exists and row 2 does not. Buffer type 3 and the absent part
    // 340 also give null.
    ASSERT_NE(tree.GetOutputBuffer(212, 1, 2, FrequencyBuffer), nullptr);
    EXPECT_EQ(tree.GetOutputBuffer(212, 2, 0, AmplitudeBuffer), nullptr);
    EXPECT_EQ(tree.GetOutputBuffer(212, 0, 0, 3), nullptr);
    EXPECT_EQ(tree.GetOutputBuffer(340, 0, 0, 0), nullptr);

    const CellList cells = tree.GetActuators({{1, 0, 0}});
    // The maximum points come from 212's two, and the maximum rate from 112's 250.
    EXPECT_EQ(BodyTree::MaxPoints(cells), 2);
    EXPECT_EQ(BodyTree::MaxSampleRate(cells), 250.0);
    EXPECT_EQ(BodyTree::MaxPoints(CellsOf(tree, 112)), 0); // no points count: -1, then at least 0
    EXPECT_EQ(BodyTree::MaxPoints({}), 0);
    EXPECT_EQ(BodyTree::MaxSampleRate({}), 0.0);

    // Every selected cell gets a sample and priority 4 to see what each kind of clear resets.
    for (Actuator* a : cells) {
        a->SetSample(0, 0.5, AmplitudeBuffer);
        a->m_priority = 4;
    }
    // A partial clear empties 212's buffers but keeps the event-render cell's data. It still
    // resets that cell's priority to -1.
    tree.ClearOutputBuffers(false);
    EXPECT_TRUE(tree.GetOutputBuffer(212, 0, 0, AmplitudeBuffer)->empty());
    EXPECT_FALSE(tree.GetOutputBuffer(112, 0, 0, AmplitudeBuffer)->empty()); // event render keeps its data
    EXPECT_EQ(tree.FindBodyPartActuators(112)->GetCell(0, 0)->m_priority, -1);
    // A full clear empties the event-render cell as well.
    tree.ClearOutputBuffers(true);
    EXPECT_TRUE(tree.GetOutputBuffer(112, 0, 0, AmplitudeBuffer)->empty());
}

TEST(BodyTree, CopiesHaveTheirOwnCells)
{
    BodyTree tree = TreeWith({Part(340, 1, 2)});
    // A copy has its own cells but shares the characteristics records. Its targeting and node keys
    // point into its own cells.
    BodyTree copy = tree;
    Actuator* original = tree.FindBodyPartActuators(340)->GetCell(0, 0);
    Actuator* copied = copy.FindBodyPartActuators(340)->GetCell(0, 0);
    EXPECT_NE(original, copied);
    EXPECT_EQ(original->SharedCharacteristics(), copied->SharedCharacteristics());
    EXPECT_EQ(copy.GetActuators({{1, 0, 0}}).front(), copied);
    EXPECT_EQ(copy.Nodes()[0].m_renderKeys, (Keys{340}));
}

} // namespace
