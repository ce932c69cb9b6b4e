// The body tree manager: trees made on demand, device additions, and the queries the exports use.
#include "DescriptionBuilder.h"

#include "engine/materials/HMaterialManager.h"
#include "engine/runtime/BodyTreeManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Pellora::HapticRenderer;
using namespace RuntimeTests;
using Ids = std::vector<std::int32_t>;

// Serialises the device JSON and passes the text to AddDevice, returning the body-part ids it
// reports as placed.
Ids Add(BodyTreeManager& m, const json& device)
{
    return m.AddDevice(device.dump().c_str());
}

TEST(BodyTreeManager, DevicePerceptionChoosesTheTrees)
{
    HMaterialManager registry;
    BodyTreeManager m(registry);
    // A part with perception 2 alone places nothing and creates no tree.
    EXPECT_TRUE(Add(m, DeviceJson({BodyPartJson(212, 1, 1, 1, 2, 1, /*perception*/ 2)})).empty());
    EXPECT_TRUE(m.SelectTrees(AllTrees).empty());

    // The second 212 part is ignored; 212 goes into the vibration and texture trees, and 100, with
    // perception 3, only into the stiffness tree.
    EXPECT_EQ(Add(m, DeviceJson({BodyPartJson(212, 1, 2), BodyPartJson(212, 2, 2), BodyPartJson(100, 1, 1, 1, 2, 1, 3)})),
              (Ids{212, 100}));
    ASSERT_NE(m.GetTree(VibrationTree), nullptr);
    ASSERT_NE(m.GetTree(TextureTree), nullptr);
    ASSERT_NE(m.GetTree(StiffnessTree), nullptr);
    EXPECT_EQ(m.FindBodyPartActuators(VibrationTree, 212)->CellCount(), 2u); // the first stays
    EXPECT_EQ(m.FindBodyPartActuators(TextureTree, 212)->CellCount(), 2u);
    EXPECT_EQ(m.FindBodyPartActuators(StiffnessTree, 100)->CellCount(), 1u);
    EXPECT_EQ(m.FindBodyPartActuators(VibrationTree, 100), nullptr);
    // AllTrees selects trees 0, 1 and 2 in order, the texture tree is tree 1, and 4, -1 and index
    // 3 match nothing.
    EXPECT_EQ(m.SelectTrees(AllTrees), (std::vector<BodyTree*>{m.GetTree(0), m.GetTree(1), m.GetTree(2)}));
    EXPECT_EQ(m.SelectTrees(TextureTree), (std::vector<BodyTree*>{m.GetTree(1)}));
    EXPECT_TRUE(m.SelectTrees(4).empty());
    EXPECT_TRUE(m.SelectTrees(-1).empty());
    EXPECT_EQ(m.GetTree(3), nullptr);
}

TEST(BodyTreeManager, RefusedPartsGoOnAndUnbuildableGridsEndTheAddition)
{
    HMaterialManager registry;
    BodyTreeManager m(registry);
    // A refused id creates both trees all the same.
    EXPECT_TRUE(Add(m, DeviceJson({BodyPartJson(999, 1, 1)})).empty());
    // Id 999 is refused, yet the vibration and texture trees exist afterwards.
    EXPECT_NE(m.GetTree(VibrationTree), nullptr);
    EXPECT_NE(m.GetTree(TextureTree), nullptr);

    json missing = BodyPartJson(340, 1, 2);
    missing["Characteristics"]["ValueReport"].erase(1);
    // Addition goes on past the refused 999 and places 212, but the 340 part, lacking report 1,
    // ends it, so the 112 after it is never placed.
    EXPECT_EQ(Add(m, DeviceJson({BodyPartJson(999, 1, 1), BodyPartJson(212, 1, 1), missing, BodyPartJson(112, 1, 1)})),
              (Ids{212}));
    EXPECT_EQ(m.FindBodyPartActuators(VibrationTree, 340), nullptr);
    EXPECT_EQ(m.FindBodyPartActuators(VibrationTree, 112), nullptr);

    // A faulty document still places the complete body parts before its fault.
    json faulty = DeviceJson({BodyPartJson(116, 1, 1), BodyPartJson(216, 1, 1)});
    // Without StreamCharacteristics the second part fails; the part before it is still placed and
    // reported.
    faulty["Bodypart"][1].erase("StreamCharacteristics");
    EXPECT_EQ(Add(m, faulty), (Ids{116}));
    // Unparsable text and a null pointer both place nothing.
    EXPECT_TRUE(m.AddDevice("not json").empty());
    EXPECT_TRUE(m.AddDevice(nullptr).empty());

    // Placed on vibration but refused by texture: kept on vibration, not reported.
    ASSERT_TRUE(m.CreateBodyPart(TextureTree, 126, 1, 1, 1, 100.0, false, false, false, 0));
    EXPECT_TRUE(Add(m, DeviceJson({BodyPartJson(126, 1, 1)})).empty());
    EXPECT_NE(m.FindBodyPartActuators(VibrationTree, 126), nullptr);
}

TEST(BodyTreeManager, ExplicitBodyPartsAndDeletion)
{
    HMaterialManager registry;
    BodyTreeManager m(registry);
    // With no trees deletion fails, and tree index 3 is refused without creating any tree.
    EXPECT_FALSE(m.DeleteBodyPart(AllTrees, 212));
    EXPECT_FALSE(m.CreateBodyPart(3, 212, 1, 1, 1, 100.0, false, false, false, 0));
    EXPECT_TRUE(m.SelectTrees(AllTrees).empty());
    // Creating in the vibration tree creates that tree only; creating the same id again fails.
    EXPECT_TRUE(m.CreateBodyPart(VibrationTree, 212, 3, 1, 2, 100.0, true, true, true, EventRender));
    EXPECT_FALSE(m.CreateBodyPart(VibrationTree, 212, 3, 1, 2, 100.0, true, true, true, EventRender));
    EXPECT_EQ(m.GetTree(TextureTree), nullptr);
    EXPECT_FALSE(m.DeleteBodyPart(TextureTree, 212)); // no such tree
    // AllTrees deletion succeeds once some tree exists, even though none holds 340.
    EXPECT_TRUE(m.DeleteBodyPart(AllTrees, 340));     // a tree, though without the id
    EXPECT_TRUE(m.DeleteBodyPart(VibrationTree, 212));
    EXPECT_EQ(m.FindBodyPartActuators(VibrationTree, 212), nullptr);
}

TEST(BodyTreeManager, CellsBuffersAndStartTimes)
{
    HMaterialManager registry;
    BodyTreeManager m(registry);
    Add(m, DeviceJson({BodyPartJson(340, 2, 4)}));
    const CellList both = m.ActuatorsOfCommands(AllTrees, {{1, 202, 1}});
    // Each tree holds its own 2 x 4 grid, and the list gives the texture tree's matching cells
    // before the vibration tree's, each starting at row 0, column 2.
    ASSERT_EQ(both.size(), 8u); // texture's four, then vibration's four: separate cells
    EXPECT_EQ(both[0], m.FindBodyPartActuators(TextureTree, 340)->GetCell(0, 2));
    EXPECT_EQ(both[4], m.FindBodyPartActuators(VibrationTree, 340)->GetCell(0, 2));
    // Each 340 in the list adds its 8 cells again, and 999 adds none: 16.
    EXPECT_EQ(m.ActuatorsOfBodyParts(VibrationTree, {340, 340, 999}).size(), 16u); // no duplicates removed
    EXPECT_TRUE(m.ActuatorsOfCommands(StiffnessTree, {{1, 0, 0}}).empty());

    m.FindBodyPartActuators(VibrationTree, 340)->GetCell(1, 3)->SetSample(4, 0.5, AmplitudeBuffer);
    // SetSample at index 4 on an empty buffer appends, so the size is 1.
    EXPECT_EQ(m.GetOutputBufferSize(VibrationTree, 340, 1, 3, AmplitudeBuffer), 1);
    EXPECT_EQ(m.GetOutputBufferSize(TextureTree, 340, 1, 3, AmplitudeBuffer), 0);
    EXPECT_EQ(m.GetOutputBufferSize(StiffnessTree, 340, 1, 3, AmplitudeBuffer), 0);
    EXPECT_EQ(m.GetOutputBuffer(VibrationTree, 340, 1, 3, 3), nullptr);
    EXPECT_EQ(m.GetVectorStartingTime(StiffnessTree, 340, 0, 0), -1);
    // Row 2 lies outside the two-row grid and gives -2, while a missing tree gives -1, as does
    // tree index 7.
    EXPECT_EQ(m.GetVectorStartingTime(VibrationTree, 340, 2, 0), -2);
    EXPECT_EQ(m.GetVectorStartingTime(7, 340, 0, 0), -1);
    m.ClearOutputBuffers(false);
    EXPECT_EQ(m.GetOutputBufferSize(VibrationTree, 340, 1, 3, AmplitudeBuffer), 0);

    m.RebuildDefaultNodes(AllTrees);
    // After rebuilding, command {1, 0, 0} reaches all 8 of the vibration tree's cells.
    EXPECT_EQ(m.ActuatorsOfCommands(VibrationTree, {{1, 0, 0}}).size(), 8u);
}

TEST(BodyTreeManager, FrameSize)
{
    HMaterialManager registry;
    BodyTreeManager m(registry);
    // Sizes are whole bytes rounded up; with no known ids the size is 1 byte, and the unknown 999
    // adds nothing.
    EXPECT_EQ(m.GetFrameSize(Ids{}), 1);
    EXPECT_EQ(m.GetFrameSize(Ids{212, 999}), 1);
    Add(m, DeviceJson({BodyPartJson(212, 1, 1, 1, 2, 1)})); // 7 + 27 + 21 = 55 bits
    EXPECT_EQ(m.GetFrameSize(Ids{212}), 7);
    // A repeated id counts again: 103 bits round up to 13 bytes.
    EXPECT_EQ(m.GetFrameSize(Ids{212, 212}), 13);            // 7 + 2 x 48 = 103 bits
    Add(m, DeviceJson({BodyPartJson(112, 1, 2, 1, 4, 1)})); // 2 x (53 + 21)
    // 7 + 2 x 74 = 155 bits round up to 20 bytes, and the unknown 999 adds none.
    EXPECT_EQ(m.GetFrameSize(Ids{112}), 20);
    EXPECT_EQ(m.GetFrameSize(Ids{999, 112}), 20);

    // An id only the texture tree holds counts with the texture tree's body part.
    ASSERT_TRUE(m.CreateBodyPart(TextureTree, 216, 2, 1, 1, 100.0, true, true, true, 0)); // 2 x 22 bits
    // 216 is found in the texture tree although vibration lacks it; 7 + 2 x 22 = 51 bits round up
    // to 7 bytes.
    EXPECT_EQ(m.GetFrameSize(Ids{216}), 7); // 51 bits
    const Ids ids{216, 112};
    // A count of 0 reads no ids, so the size is that of an empty list, 1.
    EXPECT_EQ(m.GetFrameSize(ids.data(), 0), 1);
}

} // namespace
