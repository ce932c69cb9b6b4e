// Grids of cells: building from descriptions and explicit sizes, and choosing cells by side.
#include "ClockFixture.h"
#include "DescriptionBuilder.h"

#include "engine/runtime/BodyModel.h"
#include "engine/runtime/BodyPartActuators.h"
#include "engine/runtime/BodyPartNode.h"
#include "engine/runtime/FrameLimits.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Pellora::HapticRenderer;
using namespace RuntimeTests;

// Wraps the part in a one-part device document, runs it through the real parser and returns the
// parsed part, so each grid test sees only what the reader accepts.
BodyPartDescription Part(const json& part)
{
    DeviceDescription d;
    EXPECT_EQ(ParseDeviceDescription(DeviceJson({part}).dump().c_str(), d), DescriptionRead);
    return d.m_bodyParts.at(0);
}

// The columns of row 0 that a side takes.
std::vector<int> Columns(BodyPartActuators& grid, int side, int row = 0)
{
    std::vector<int> out;
    const std::vector<Actuator>& cells = grid.Rows()[static_cast<std::size_t>(row)];
    // CellsOnSide returns cells from every row; the address range of the chosen row's vector keeps
    // only that row's cells, and the pointer difference from its first cell gives the column.
    for (Actuator* a : grid.CellsOnSide(side))
        if (a >= &cells.front() && a <= &cells.back())
            out.push_back(static_cast<int>(a - &cells.front()));
    return out;
}

using V = std::vector<int>;

TEST(BodyPartActuators, MedianPartSplitsColumnsByAngle)
{
    struct Case { int angle, offset, side; V columns; };
    const Case cases[] = {
        {4, 0, 2, {0, 1}}, {4, 0, 1, {2, 3}}, {4, 0, 0, {0, 1, 2, 3}}, {4, 0, 3, {0, 1, 2, 3}},
        {4, 0, -1, {0, 1, 2, 3}},
        {4, 1, 1, {2, 3}}, {4, 1, 2, {0, 1}},
        {3, 0, 2, {0, 1}}, {3, 0, 1, {1, 2}}, // the centre column lies on the boundary: both
        {1, 0, 1, {0}}, {1, 0, 2, {0}},
        {4, 2, 1, {}}, {4, 2, 2, {0, 1, 2, 3}},
        {4, -1, 2, {0, 1}}, {4, -1, 1, {2, 3}},
    };
    // For four columns side 2 takes 0 and 1 and side 1 takes 2 and 3; sides 0, 3 and -1 take every
    // column, an offset of 2 gives every column to side 2, and a single column belongs to both
    // sides.
    for (const Case& c : cases) {
        auto grid = BodyPartActuators::FromDescription(Part(BodyPartJson(340, 2, c.angle, 1, 2, 1, 1, c.offset)));
        ASSERT_TRUE(grid);
        EXPECT_EQ(Columns(*grid, c.side, 0), c.columns) << c.angle << " " << c.offset << " " << c.side;
        // Rows 0 and 1 expect the same columns, so the split depends on the column alone.
        EXPECT_EQ(Columns(*grid, c.side, 1), c.columns) << c.angle << " " << c.offset << " " << c.side;
    }
}

TEST(BodyPartActuators, SidedPartGivesAllOrNothing)
{
    auto grid = BodyPartActuators::FromDescription(Part(BodyPartJson(212, 2, 3, 1, 2, 1, 1, 0)));
    ASSERT_TRUE(grid);
    // Id 212 maps to node 10, the same node BodyPartIdToNode gives in the body model.
    EXPECT_EQ(grid->m_nodeIndex, 10);
    // This part gives none of its cells to side 1 and all six to sides 0, 2, 3 and -1.
    EXPECT_TRUE(grid->CellsOnSide(1).empty());
    for (int side : {0, 2, 3, -1})
        EXPECT_EQ(grid->CellsOnSide(side).size(), 6u) << side;
    // Row order, then column order.
    const CellList all = grid->CellsOnSide(0);
    // Six cells in two rows of three, listed row by row: index 3 is row 1, column 0, and index 5
    // is the last cell.
    EXPECT_EQ(all[0], grid->GetCell(0, 0));
    EXPECT_EQ(all[3], grid->GetCell(1, 0));
    EXPECT_EQ(all[5], grid->GetCell(1, 2));

    // A grid with no cells answers every side with nothing and costs 0 frame bits.
    auto empty = BodyPartActuators::FromDescription(Part(BodyPartJson(340, 0, 4)));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->CellsOnSide(0).empty());
    EXPECT_EQ(empty->FrameBits(), 0u);
}

TEST(BodyPartActuators, CharacteristicsFromValueReports)
{
    json part = BodyPartJson(340, 2, 2, 2, 4, 3, 1, 0, false, 60, 250);
    // Reports are keyed row by row over two columns, so index 3 is cell (1, 1), and only that cell
    // sees the raised maximum; cell (0, 0) keeps 250.
    part["Characteristics"]["ValueReport"][3]["FrequencyMax"] = 400; // the report of cell (1, 1)
    auto grid = BodyPartActuators::FromDescription(Part(part));
    ASSERT_TRUE(grid);
    const ActuatorCharacteristics& c = grid->GetCell(1, 1)->Characteristics();
    EXPECT_EQ(c.m_protocol, PointStream);
    EXPECT_TRUE(c.m_hdCapable && c.m_frequencyCapable && c.m_transientCapable);
    EXPECT_EQ(c.m_frequencyMin, 60);
    EXPECT_EQ(c.m_frequencyMax, 400);
    EXPECT_EQ(c.m_bands, 2);
    EXPECT_EQ(c.m_points, 4);
    EXPECT_EQ(c.m_maxTransients, 3);
    EXPECT_FALSE(c.m_sampleRate);
    EXPECT_EQ(grid->GetCell(0, 0)->Characteristics().m_frequencyMax, 250);
    // Without the all-equal flag each cell gets its own characteristics object.
    EXPECT_NE(grid->GetCell(0, 0)->SharedCharacteristics(), grid->GetCell(0, 1)->SharedCharacteristics());
    // Each of the 4 cells costs (4 points x 13 + 1) x 2 bands + 3 transients x 21 = 106 + 63 = 169
    // bits, 676 in all.
    EXPECT_EQ(grid->FrameBits(), 4u * ((4 * 13 + 1) * 2 + 3 * 21));

    // All equal: one record, from the report of key 0, for every cell.
    json equal = BodyPartJson(340, 2, 2, 1, 2, 1, 1, 0, true);
    // Only report 0 remains, and with the all-equal flag it is enough for every cell, all sharing
    // one object.
    equal["Characteristics"]["ValueReport"] = json::array({equal["Characteristics"]["ValueReport"][0]});
    const auto equalGrid = BodyPartActuators::FromDescription(Part(equal));
    ASSERT_TRUE(equalGrid);
    EXPECT_EQ(equalGrid->GetCell(0, 0)->SharedCharacteristics(), equalGrid->GetCell(1, 1)->SharedCharacteristics());
}

TEST(BodyPartActuators, MissingReportMeansNoGrid)
{
    json part = BodyPartJson(340, 2, 2);
    // Erasing report 3 leaves one cell without characteristics, and the whole grid is refused
    // rather than built in part.
    part["Characteristics"]["ValueReport"].erase(3);
    EXPECT_FALSE(BodyPartActuators::FromDescription(Part(part)));
    json equal = BodyPartJson(340, 1, 2, 1, 2, 1, 1, 0, true);
    equal["Characteristics"]["ValueReport"].erase(0); // key 0 is what every cell needs
    EXPECT_FALSE(BodyPartActuators::FromDescription(Part(equal)));

    // A description made by hand with sizes the reader refuses builds nothing either.
    BodyPartDescription bad = Part(BodyPartJson(340, 1, 1));
    // The reader's checks hold on the parsed description too: a negative band count, a negative
    // height or an unknown body-part id each yield no grid.
    bad.m_bands = -1;
    EXPECT_FALSE(BodyPartActuators::FromDescription(bad));
    bad = Part(BodyPartJson(340, 1, 1));
    bad.m_height = -3;
    EXPECT_FALSE(BodyPartActuators::FromDescription(bad));
    bad = Part(BodyPartJson(340, 1, 1));
    bad.m_bodyPartId = 999;
    EXPECT_FALSE(BodyPartActuators::FromDescription(bad));
}

TEST(BodyPartActuators, ExplicitGrids)
{
    ManualClock clock(1000);
    // Zero sizes still yield one row of one cell, with angular offset 0.
    auto one = BodyPartActuators::FromParameters(10, 0, 0, 0, 100.0, true, false, true, EventRender);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->RowCount(), 1u);
    EXPECT_EQ(one->CellCount(), 1u);
    EXPECT_EQ(one->m_angularOffset, 0);

    // Sizes 2, 3 and 4 give 4 rows of 6 cells; the cells of a row share one characteristics
    // object, and different rows do not.
    auto grid = BodyPartActuators::FromParameters(10, 2, 3, 4, 100.0, true, false, true, EventRender);
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->RowCount(), 4u);
    EXPECT_EQ(grid->Rows()[0].size(), 6u);
    EXPECT_EQ(grid->GetCell(0, 0)->SharedCharacteristics(), grid->GetCell(0, 5)->SharedCharacteristics());
    EXPECT_NE(grid->GetCell(0, 0)->SharedCharacteristics(), grid->GetCell(1, 0)->SharedCharacteristics());
    // The last cell, (3, 5), takes its reference time from the manual clock, 1000.
    EXPECT_EQ(grid->GetCell(3, 5)->m_referenceTime.time_since_epoch().count(), 1000);
    const ActuatorCharacteristics& c = grid->GetCell(2, 1)->Characteristics();
    EXPECT_EQ(c.m_protocol, EventRender);
    EXPECT_EQ(c.m_sampleRate, 100.0);
    EXPECT_TRUE(c.m_hdCapable && !c.m_frequencyCapable && c.m_transientCapable);
    // 24 cells at 22 bits each, 528 in all.
    EXPECT_EQ(grid->FrameBits(), 24u * 22u); // small and exact: 1 band flag + one transient each

    // Sizes whose product is absurd are refused instead of allocated or wrapped.
    EXPECT_FALSE(BodyPartActuators::FromParameters(10, 65536, 2, 1, 1.0, false, false, false, 0));
    EXPECT_FALSE(BodyPartActuators::FromParameters(10, 2147483647, 2147483647, 2147483647, 1.0, false, false, false, 0));
    EXPECT_TRUE(BodyPartActuators::FromParameters(10, 256, 256, 1, 1.0, false, false, false, 0));
}

TEST(BodyPartActuators, BuffersOutsideTheGridAreNone)
{
    auto grid = BodyPartActuators::FromParameters(10, 2, 1, 3, 100.0, true, true, true, SampleRateStream);
    ASSERT_TRUE(grid);
    // Sizes 2, 1, 3 give 3 rows of 2 cells, so (2, 1) is the last cell; row 3, row -1, column 2
    // and buffer types 3 and -1 all return null instead of throwing.
    EXPECT_NE(grid->GetCellBuffer(2, 1, TransientBuffer), nullptr);
    EXPECT_EQ(grid->GetCellBuffer(3, 0, AmplitudeBuffer), nullptr);
    EXPECT_EQ(grid->GetCellBuffer(-1, 0, AmplitudeBuffer), nullptr);
    EXPECT_EQ(grid->GetCellBuffer(0, 2, AmplitudeBuffer), nullptr);
    EXPECT_EQ(grid->GetCellBuffer(0, 0, 3), nullptr);
    EXPECT_EQ(grid->GetCellBuffer(0, 0, -1), nullptr);

    grid->GetCell(1, 1)->SetSample(0, 0.5, AmplitudeBuffer);
    grid->GetCell(1, 1)->m_priority = 3;
    // On a SampleRateStream grid an unforced clear empties each cell's buffers and resets its
    // priority to -1, as on a single cell.
    grid->ClearOutputBuffers(false);
    EXPECT_TRUE(grid->GetCellBuffer(1, 1, AmplitudeBuffer)->empty());
    EXPECT_EQ(grid->GetCell(1, 1)->m_priority, -1);
}

TEST(BodyPartActuators, CellsKeepTheirAddressesWhenTheGridMoves)
{
    auto grid = BodyPartActuators::FromDescription(Part(BodyPartJson(340, 3, 4)));
    ASSERT_TRUE(grid);
    const CellList before = grid->CellsOnSide(0);
    std::vector<BodyPartActuators> holder;
    holder.push_back(std::move(*grid));
    // push_back moves the grid once; reserve(100) then reallocates and moves it again, and the
    // cell addresses gathered before both moves must still match.
    holder.reserve(100); // the vector of grids moves; the cells stay where they are
    EXPECT_EQ(holder[0].CellsOnSide(0), before);

    // A copy has cells of its own that share the characteristics.
    BodyPartActuators copy = holder[0];
    // Copying gives new cell objects at new addresses that point to the same characteristics.
    EXPECT_NE(copy.GetCell(0, 0), holder[0].GetCell(0, 0));
    EXPECT_EQ(copy.GetCell(0, 0)->SharedCharacteristics(), holder[0].GetCell(0, 0)->SharedCharacteristics());
}

TEST(BodyPartNode, FreeNodeKeepsChildrenOnlyWhenThereAreSome)
{
    // An empty child list leaves m_children unset; the node has no body-part id but starts
    // enabled.
    const BodyPartNode leaf(300, 2, 3, {});
    EXPECT_FALSE(leaf.m_children);
    EXPECT_FALSE(leaf.m_bodyPartId);
    EXPECT_TRUE(leaf.m_enabled);
    const BodyPartNode inner(200, 2, 1, {10, 11, 12});
    ASSERT_TRUE(inner.m_children);
    EXPECT_EQ(*inner.m_children, (std::vector<std::int32_t>{10, 11, 12}));
    // The third constructor argument becomes the parent, 1 here.
    EXPECT_EQ(inner.m_parent, 1);
}

} // namespace

namespace {

// A short description may ask for a huge grid; what it reserves up front stays bounded.
TEST(BodyPartActuators, HugeGridsReserveBoundedMemory)
{
    json part = BodyPartJson(340, 1, 1, 1, 1, 0, 1, 0, true);
    // With the all-equal flag a height of 65536 yields many cells from the single report, each of
    // which could reserve amplitude capacity.
    part["Characteristics"]["Resolution"]["Height"] = 65536; // every cell shares the one report
    const auto grid = BodyPartActuators::FromDescription(Part(part));
    ASSERT_TRUE(grid);
    std::int64_t reserved = 0;
    // Capacity rather than size is summed, so this measures what was reserved up front, checked
    // against kMaxReservedPerBodyPart.
    for (const auto& row : grid->Rows())
        for (const Actuator& cell : row)
            reserved += static_cast<std::int64_t>(cell.GetBuffer(AmplitudeBuffer).capacity());
    EXPECT_LE(reserved, kMaxReservedPerBodyPart);
}

TEST(Actuator, MovedFromCellKeepsItsCharacteristics)
{
    Actuator a(1000.0, true, true, true, 0);
    a.GetBuffer(AmplitudeBuffer).push_back(0.5);
    // Move-constructing b takes a's buffer with its one sample; a still carries characteristics
    // and reports the same rendering need.
    Actuator b(std::move(a));
    EXPECT_EQ(b.GetBuffer(AmplitudeBuffer).size(), 1u);
    ASSERT_TRUE(a.HasCharacteristics()); // NOLINT(bugprone-use-after-move): the point of the test
    EXPECT_EQ(a.RenderingNeed(), b.RenderingNeed());
}

} // namespace
