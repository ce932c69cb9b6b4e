// Rendering into cells, checked on the tree's own steps with materials built by hand: priority
// arbitration, grouping, the band fold, the sample walk and the transient windows.
#include "BufferExpect.h"
#include "tests/engine/materials/ModelBuilders.h"

#include "engine/materials/HMaterial.h"
#include "engine/materials/HMaterialManager.h"
#include "engine/runtime/BodyTree.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Pellora::HapticRenderer;
using namespace RuntimeTests;
using namespace ModelBuilders;
using Buffer = std::vector<double>;

struct Tree {
    HMaterialManager registry;
    BodyTree tree{registry};
    Tree() { tree.BuildDefaultNodes(); }

    // The cells of a new explicit body part, in grid order.
    CellList Part(std::int32_t id, int cells, double rate, bool hd, bool frequency, bool transients,
                  int protocol = SampleRateStream)
    {
        EXPECT_TRUE(tree.CreateBodyPart(id, cells, 1, 1, rate, hd, frequency, transients, protocol));
        return tree.FindBodyPartActuators(id)->CellsOnSide(0);
    }
};

// A characteristics record of a described cell: points and bands, no sample rate.
std::shared_ptr<ActuatorCharacteristics> Described(int points, int bands, bool transients = true)
{
    auto c = std::make_shared<ActuatorCharacteristics>();
    c->m_protocol = PointStream;
    c->m_hdCapable = true;
    c->m_frequencyCapable = true;
    c->m_transientCapable = transients;
    c->m_points = points;
    c->m_bands = bands;
    return c;
}

// Three sounding melodies of amplitudes 0.1, 0.2, 0.3 at 100, 200 and 300 Hz over [0, 1).
HMaterial ThreeMelodies()
{
    HMaterial m;
    m.m_vibration = With({Of({}), Of({Flat(0, 1, 0.1, 100)}), Of({Flat(0, 1, 0.2, 200)}),
                          Of({Flat(0, 1, 0.3, 300)})});
    return m;
}

TEST(BodyTreeRendering, ArbitratePriority)
{
    std::vector<Actuator> cells(4, Actuator(Described(4, 1)));
    const int before[] = {-1, 3, 5, 7};
    CellList list;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        cells[i].m_priority = before[i];
        cells[i].MergeRendered({0.5}, AmplitudeBuffer);
        list.push_back(&cells[i]);
    }
    BodyTree::ArbitratePriority(5, list);
    EXPECT_EQ(list, (CellList{&cells[0], &cells[1], &cells[2]}));
    // Lower priorities are cleared and claimed; the equal one keeps its data; the higher one is
    // left alone.
    EXPECT_TRUE(cells[0].GetBuffer(AmplitudeBuffer).empty());
    EXPECT_TRUE(cells[1].GetBuffer(AmplitudeBuffer).empty());
    EXPECT_EQ(cells[2].GetBuffer(AmplitudeBuffer), Buffer{0.5});
    EXPECT_EQ(cells[3].GetBuffer(AmplitudeBuffer), Buffer{0.5});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cells[i].m_priority, 5);
    EXPECT_EQ(cells[3].m_priority, 7);
}

TEST(BodyTreeRendering, GroupsByProtocolAndDiscretisation)
{
    Tree t;
    const CellList slow = t.Part(212, 1, 100, false, false, false);             // need 1
    const CellList fast = t.Part(112, 1, 200, false, false, false);             // need 1
    const CellList slowHd = t.Part(216, 1, 100, true, false, false);            // need 3
    const CellList fastHdF = t.Part(116, 1, 200, true, true, true);             // need 22
    const CellList event = t.Part(200, 1, 100, false, false, false, EventRender);
    const CellList odd = t.Part(233, 1, 100, false, false, false, 7);
    const CellList slow2 = t.Part(244, 1, 100, false, false, false);            // need 1

    const CellList all{slow[0], event[0], fast[0], slowHd[0], odd[0], fastHdF[0], slow2[0]};
    ProtocolGroups protocols;
    BodyTree::GroupByProtocol(all, protocols);
    EXPECT_EQ(protocols.Of(SampleRateStream), (CellList{slow[0], fast[0], slowHd[0], fastHdF[0], slow2[0]}));
    EXPECT_EQ(protocols.Of(EventRender), (CellList{event[0]}));
    EXPECT_TRUE(protocols.Of(PointStream).empty());
    EXPECT_TRUE(protocols.m_otherProtocol);

    DiscretisationGroups groups;
    BodyTree::GroupByDiscretisation(protocols.Of(SampleRateStream), 200, groups);
    // The group at the maximum comes first although its cell came second.
    ASSERT_EQ(groups.Size(), 2u);
    EXPECT_EQ(groups[0].m_value, 200.0);
    ASSERT_EQ(groups[0].NeedCount(), 2u);
    EXPECT_EQ(groups[0].Need(0).m_cells, (CellList{fast[0]}));
    EXPECT_EQ(groups[0].Need(1).m_need, 22);
    EXPECT_EQ(groups[1].m_value, 100.0);
    ASSERT_EQ(groups[1].NeedCount(), 2u);
    EXPECT_EQ(groups[1].Need(0).m_cells, (CellList{slow[0], slow2[0]}));
    EXPECT_EQ(groups[1].Need(1).m_need, 3);

    // Regrouping reuses the storage and starts afresh.
    BodyTree::GroupByDiscretisation(CellList{slow2[0]}, 200, groups);
    ASSERT_EQ(groups.Size(), 1u);
    EXPECT_EQ(groups[0].Need(0).m_cells, (CellList{slow2[0]}));
    EXPECT_EQ(groups[0].NeedCount(), 1u);

    const std::vector<CellList> byRate = BodyTree::GroupBySampleRate({slow[0], fast[0], slow2[0]}, 200);
    EXPECT_EQ(byRate, (std::vector<CellList>{{fast[0]}, {slow[0], slow2[0]}}));
}

TEST(BodyTreeRendering, BandFold)
{
    const HMaterial material = ThreeMelodies();
    Tree t;
    std::vector<Actuator> cells{Actuator(Described(4, 1)), Actuator(Described(4, 3)), Actuator(Described(4, 2)),
                                Actuator(Described(4, 4))};
    DiscretisationGroups groups;
    BodyTree::GroupByDiscretisation({&cells[0], &cells[1]}, 4, groups);
    t.tree.RenderMaterialAt(groups[0], material, Vibration, 0.5, 0, true, 1.0);
    // One band takes the sum; the folded list carries over, so the next cell's extra bands are 0.
    ExpectBuffer(cells[0].GetBuffer(AmplitudeBuffer), {0.6});
    ExpectBuffer(cells[0].GetBuffer(FrequencyBuffer), {600});
    ExpectBuffer(cells[1].GetBuffer(AmplitudeBuffer), {0.6, 0, 0});

    BodyTree::GroupByDiscretisation({&cells[2]}, 4, groups);
    t.tree.RenderMaterialAt(groups[0], material, Vibration, 0.5, 1, true, 1.0);
    ExpectBuffer(cells[2].GetBuffer(AmplitudeBuffer), {0.1, 0.5}); // sample 1 lands at 2..3
    ExpectBuffer(cells[2].GetBuffer(FrequencyBuffer), {100, 500});

    BodyTree::GroupByDiscretisation({&cells[3]}, 4, groups);
    t.tree.RenderMaterialAt(groups[0], material, Vibration, 0.5, 0, true, 2.0);
    ExpectBuffer(cells[3].GetBuffer(AmplitudeBuffer), {0.2, 0.4, 0.6, 0}); // intensity 2
    ExpectBuffer(cells[3].GetBuffer(FrequencyBuffer), {100, 200, 300, 0});
}

TEST(BodyTreeRendering, NoBandsEndTheSampleForEveryLaterCell)
{
    const HMaterial material = ThreeMelodies();
    Tree t;
    for (int bands : {0, -3}) {
        std::vector<Actuator> cells{Actuator(Described(4, 1)), Actuator(Described(4, bands)),
                                    Actuator(Described(4, 1)), Actuator(Described(4, 1, false))};
        DiscretisationGroups groups;
        BodyTree::GroupByDiscretisation({&cells[0], &cells[1], &cells[2], &cells[3]}, 4, groups);
        ASSERT_EQ(groups[0].NeedCount(), 2u);
        t.tree.RenderMaterialAt(groups[0], material, Vibration, 0.5, 0, true, 1.0);
        ExpectBuffer(cells[0].GetBuffer(AmplitudeBuffer), {0.6});
        for (int i = 1; i < 4; ++i)
            EXPECT_TRUE(cells[i].GetBuffer(AmplitudeBuffer).empty()) << bands << " cell " << i;
    }
}

TEST(BodyTreeRendering, NotPlayingClearsAndWritesZeros)
{
    const HMaterial material = ThreeMelodies();
    Tree t;
    std::vector<Actuator> cells{Actuator(Described(4, 2))};
    cells[0].MergeRendered({0.9, 0.9, 0.9, 0.9}, AmplitudeBuffer);
    cells[0].MergeRendered({0.1, 1, 1, 1}, TransientBuffer);
    DiscretisationGroups groups;
    BodyTree::GroupByDiscretisation({&cells[0]}, 4, groups);
    t.tree.RenderMaterialAt(groups[0], material, Vibration, 0.5, 0, false, 1.0);
    ExpectBuffer(cells[0].GetBuffer(AmplitudeBuffer), {0, 0});
    ExpectBuffer(cells[0].GetBuffer(FrequencyBuffer), {100, 500}); // the frequency at that time
    EXPECT_TRUE(cells[0].GetBuffer(TransientBuffer).empty());
}

TEST(BodyTreeRendering, SampleWalkInterpolatesSlowerGroups)
{
    // A ramp, so that each sample's value shows the time it was taken at.
    HMaterial material;
    material.m_vibration = With({Of({}), Of({Note(0, 2, Effect(Keys({{0, 0}, {2, 1}}), Keys({{0, 100}})), 1)})});
    Tree t;
    const CellList fast = t.Part(212, 1, 100, false, false, false);
    const CellList slow = t.Part(112, 1, 50, false, false, false);
    DiscretisationGroups groups;
    BodyTree::GroupByDiscretisation({slow[0], fast[0]}, 100, groups);
    ASSERT_EQ(groups[0].m_value, 100.0);
    // Clock times run at twice the material's pace (slope 2): the fast group takes them as they
    // are, the slow group at every other one.
    const std::vector<double> times{1.0, 1.02, 1.04, 1.06, 1.08};
    t.tree.RenderSamples(groups, times, 0.01, material, Vibration, true, 1.0);
    ExpectBuffer(fast[0]->GetBuffer(AmplitudeBuffer), {0.5, 0.51, 0.52, 0.53, 0.54});
    ExpectBuffer(slow[0]->GetBuffer(AmplitudeBuffer), {0.5, 0.52, 0.54});
    EXPECT_EQ(groups[1].m_sampleCount, 3);

    // A slower group between clock ticks takes the interpolated time.
    const CellList odd = t.Part(216, 1, 40, false, false, false);
    BodyTree::GroupByDiscretisation({fast[0], odd[0]}, 100, groups);
    fast[0]->Clear();
    t.tree.RenderSamples(groups, times, 0.01, material, Vibration, true, 1.0);
    // Virtual times 0, 0.025 (at i = 3: 1.06 - 2 x 0.005), 0.05 never reached within 5 ticks.
    ExpectBuffer(odd[0]->GetBuffer(AmplitudeBuffer), {0.5, 0.525});
}

TEST(BodyTreeRendering, CollectTransients)
{
    HMaterial material;
    material.m_vibration = With({Of({Burst(0.51, 0.5), Burst(0.7, 1.0)}), Of({Flat(0, 1, 0.1, 100)})});
    material.m_gain = 2.0;
    Tree t;
    BodyTree& tree = t.tree;
    const Buffer records = tree.CollectTransients(material, Vibration, 0.5, 0.1, 0.25);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_NEAR(records[0], 0.01, 1e-12);
    EXPECT_NEAR(records[1], 0.5 * 2.0 * 0.25, 1e-12);
    EXPECT_TRUE(tree.CollectTransients(material, Texture, 0.5, 0.1, 1).empty());
    EXPECT_TRUE(tree.CollectTransients(material, Vibration, 0.8, 0.1, 1).empty());
}

class TransientSteps : public ::testing::Test {
protected:
    TransientSteps()
    {
        t.tree.BuildDefaultNodes();
        cells = t.Part(212, 1, 100, false, false, true);
        BodyTree::GroupByDiscretisation(cells, 100, groups);
    }
    // One frame at time `now` after a frame at `last`; the records the cell received.
    Buffer Frame(const HMaterial& m, double now, double last)
    {
        cells[0]->Clear();
        ltt = t.tree.RenderTransientsStep(groups, m, Vibration, now, last, ltt, 1.0);
        return cells[0]->GetBuffer(TransientBuffer);
    }
    Tree t;
    CellList cells;
    DiscretisationGroups groups;
    double ltt = kNoTransientTime;
};

TEST_F(TransientSteps, DeliveredOnceWithTimesRelativeToTheFrame)
{
    HMaterial m;
    m.m_vibration = With({Of({Burst(1.01, 1.0)})});
    const Buffer first = Frame(m, 1.0, 0.97);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_NEAR(first[0], 0.01, 1e-12);
    EXPECT_NEAR(ltt, 0.01, 1e-12);
    // Next frame: the record falls at -0.02, on the shifted last transient time.
    EXPECT_TRUE(Frame(m, 1.03, 1.0).empty());
    EXPECT_NEAR(ltt, -0.02, 1e-12);
}

TEST_F(TransientSteps, OnlyTheFirstDeliveredTimeIsRemembered)
{
    HMaterial m;
    m.m_vibration = With({Of({Burst(1.01, 1.0), Burst(1.02, 0.5)})});
    EXPECT_EQ(Frame(m, 1.0, 0.97).size(), 8u);
    const Buffer second = Frame(m, 1.03, 1.0);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0], 0.0); // -0.01 plays now
    EXPECT_EQ(second[1], 0.5);
    EXPECT_EQ(ltt, 0.0);
}

TEST_F(TransientSteps, ShiftedByTheRawStepBeforeTheStepIsReplaced)
{
    HMaterial m;
    m.m_vibration = With({Of({Burst(2.003, 1.0), Burst(2.03, 1.0)})});
    // No time passed: shifted by 0 (not by the 0.04 s window), so 0.003 is still at or before it.
    ltt = 0.005;
    const Buffer same = Frame(m, 2.0, 2.0);
    ASSERT_EQ(same.size(), 4u);
    EXPECT_NEAR(same[0], 0.03, 1e-12);
    // Time went back by 0.05: the last transient time moves forward by as much.
    ltt = 0.005;
    EXPECT_TRUE(Frame(m, 2.0, 2.05).empty());
    EXPECT_NEAR(ltt, 0.055, 1e-12);
}

TEST_F(TransientSteps, SentinelIsNeverShifted)
{
    HMaterial m;
    m.m_vibration = With({Of({Burst(5.0, 1.0)})});
    EXPECT_TRUE(Frame(m, 2.0, 1.97).empty());
    EXPECT_EQ(ltt, kNoTransientTime);
    // Cells that take no transients leave it as it was, unshifted.
    Tree plain;
    const CellList cells = plain.Part(212, 1, 100, false, false, false);
    DiscretisationGroups none;
    BodyTree::GroupByDiscretisation(cells, 100, none);
    EXPECT_EQ(plain.tree.RenderTransientsStep(none, m, Vibration, 2.0, 1.97, 0.01, 1.0), 0.01);
}

TEST_F(TransientSteps, SpanRecordsMergeWhenPlayingAndDropOtherwise)
{
    HMaterial m;
    m.m_vibration = With({Of({Burst(0.2, 1.0), Burst(0.9, 0.5)})});
    t.tree.RenderTransientsSpan(groups, m, Vibration, 0.1, 1.0, 1.0, true);
    const Buffer& records = cells[0]->GetBuffer(TransientBuffer);
    ASSERT_EQ(records.size(), 8u);
    EXPECT_NEAR(records[0], 0.1, 1e-12);
    EXPECT_NEAR(records[4], 0.8, 1e-12);
    t.tree.RenderTransientsSpan(groups, m, Vibration, 0.1, 1.0, 1.0, false);
    EXPECT_EQ(cells[0]->GetBuffer(TransientBuffer).size(), 8u);
    // An empty span takes the 0.04 s window.
    cells[0]->Clear();
    t.tree.RenderTransientsSpan(groups, m, Vibration, 0.88, 0.88, 1.0, true);
    EXPECT_EQ(cells[0]->GetBuffer(TransientBuffer).size(), 4u);
}

TEST_F(TransientSteps, FarBackLastTimeCollectsTheWholeSpan)
{
    HMaterial m;
    m.m_vibration = With({Of({Burst(0.2, 1.0), Burst(0.9, 1.0)})});
    ltt = -5.001; // as set by applying an offset of -5
    const Buffer all = Frame(m, 1.0, -5.0);
    ASSERT_EQ(all.size(), 8u);
    // dt = 6: the window is [-5, 7); times relative to 1.0 are -0.8 and -0.1, played now.
    EXPECT_EQ(all[0], 0.0);
    EXPECT_EQ(all[4], 0.0);
}

} // namespace
