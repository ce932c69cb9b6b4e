// Events through the exports: the command-list exports and their Marshal twins, null and
// negative counts, transients on body parts, and events whose material is gone.
#include "ApiFixture.h"

#include <gmock/gmock.h>

namespace {

using namespace ApiTests;
using RuntimeTests::BodyPartJson;
using Commands = Vossa::CommandList;

const Ids kArms = {212, 112}; // left and right upper arm

// A fresh engine with both upper arms (one actuator each, B = 1, P = 2, T = 1) and the example
// material as id 0.
void StartWithArms()
{
    Quit();
    ASSERT_TRUE(Init());
    ASSERT_EQ(AddDevice(DeviceText({BodyPartJson(212, 1, 1, 1, 2, 1), BodyPartJson(112, 1, 1, 1, 2, 1)}).c_str()), 2);
    ASSERT_EQ(AddHM(MaterialText("example_v5.haps").c_str()), 0);
}

// Targeting records as a caller with its own 12-byte layout passes them: three ints each.
struct Records {
    explicit Records(const Commands& commands)
    {
        for (const Vossa::Command& c : commands)
            ints.insert(ints.end(), {c.m_sign, c.m_group, c.m_side});
    }
    const Vossa::Command* Data() const { return reinterpret_cast<const Vossa::Command*>(ints.data()); }
    int Count() const { return static_cast<int>(ints.size() / 3); }
    std::vector<int> ints;
};

void Add(bool marshal, int id, const Commands& c)
{
    const Records r(c);
    marshal ? AddTargetToEventMarshal(id, r.Data(), r.Count()) : AddTargetToEvent(id, c);
}
void Remove(bool marshal, int id, const Commands& c)
{
    const Records r(c);
    marshal ? RemoveTargetFromEventMarshal(id, r.Data(), r.Count()) : RemoveTargetFromEvent(id, c);
}
void Intensity(bool marshal, int id, const Commands& c, double x)
{
    const Records r(c);
    marshal ? SetTargetIntensityMarshal(id, r.Data(), r.Count(), x) : SetTargetIntensity(id, c, x);
}
void Positions(bool marshal, int id, const Commands& c, double p1, double p2)
{
    const Records r(c);
    marshal ? UpdateEventPositionsMarshal(id, r.Data(), r.Count(), p1, p2) : UpdateEventPositions(id, c, p1, p2);
}

// Two frames of event 0 played at t = 5 s, both arms in one frame each.
std::vector<Bytes> PlayTwoFrames()
{
    PlayEvent(0, -5.0, 0.0, 0.0);
    std::vector<Bytes> frames;
    for (double t : {5.0, 5.03}) {
        ComputeAllEvents(t);
        frames.push_back(Frame(kArms));
    }
    return frames;
}

// The first amplitude code of each arm in a frame (bits: time 7, then per arm flag 1, 13 per point, end 1).
std::pair<int, int> FirstAmplitudes(const Bytes& frame)
{
    BitReader bits(frame);
    bits.Read(7 + 1);
    const int left = bits.Read(6);
    bits.Read(7 + 13 + 1 + 1);
    return {left, bits.Read(6)};
}

TEST(EventExports, MarshalTwinsBehaveAsTheirListTwins)
{
    std::vector<Bytes> results[2];
    for (bool marshal : {false, true}) {
        StartWithArms();
        Add(marshal, 0, {{1, 0, 0}, {-1, 200, 1}});  // target A: the body but the right arm
        Intensity(marshal, 0, {{-1, 200, 1}}, 0.5);  // found through one shared command
        Add(marshal, 0, {{1, 300, 1}});              // target B: the right upper arm
        Remove(marshal, 0, {{1, 300, 1}, {1, 9, 9}}); // B again, by one command of it
        Positions(marshal, 0, {{1, 300, 1}}, 1.0, 2.0); // makes B anew
        Intensity(marshal, 0, {{1, 300, 1}}, 0.25);
        results[marshal] = PlayTwoFrames();
        Quit();
    }
    EXPECT_EQ(results[0], results[1]);
    ASSERT_EQ(results[1].size(), 2u);
    // Material amplitude 1.0 at time 0: left arm at gain 0.5, right arm at 0.25.
    EXPECT_EQ(FirstAmplitudes(results[1][0]), std::make_pair(31, 15));
}

TEST(EventExports, NullArraysDoNothingAndNegativeCountsReadNone)
{
    StartWithArms();
    const Records all(Commands{{1, 0, 0}});
    AddTargetToEventMarshal(0, nullptr, 3); // no event made, so none to play with a target
    SetTargetIntensityMarshal(0, nullptr, 1, 0.5);
    UpdateEventPositionsMarshal(0, nullptr, 1, 1.0, 2.0);
    RemoveTargetFromEventMarshal(0, nullptr, 1);
    std::vector<Bytes> silent = PlayTwoFrames();
    EXPECT_EQ(FirstAmplitudes(silent[0]), std::make_pair(0, 0));

    // A negative count reads no record: empty targets, which select no cell.
    StopAllEvents();
    AddTargetToEventMarshal(0, all.Data(), -1);
    SetTargetIntensityMarshal(0, all.Data(), -100, 0.5);
    UpdateEventPositionsMarshal(0, all.Data(), -7, 1.0, 2.0);
    RemoveTargetFromEventMarshal(0, all.Data(), -2);
    EXPECT_EQ(FirstAmplitudes(PlayTwoFrames()[0]), std::make_pair(0, 0));

    // A count of 0 on an event without targets: a target without commands that takes the intensity.
    ClearEvent(0);
    SetTargetIntensityMarshal(0, all.Data(), 0, 0.5);
    AddTargetToEventMarshal(0, all.Data(), 1); // not found by the empty target: a target of its own
    EXPECT_EQ(FirstAmplitudes(PlayTwoFrames()[0]), std::make_pair(63, 63));
    Quit();
}

TEST(EventExports, TransientsPlayedOnBodyParts)
{
    StartWithArms();
    double amplitudes[] = {0.0, 1.0, 1.0, 1.0};
    const double transients[] = {0.01, 1.0, 0.0};
    const int id = AddParametricEffect(amplitudes, 4, nullptr, 0, 50.0, 300.0, transients, 3, true);
    ASSERT_EQ(id, 1);
    const Commands leftArm{{1, 200, 2}};
    AddTargetToEvent(id, leftArm);
    const int left[] = {212}, right[] = {112}, unheld[] = {340};
    EXPECT_FALSE(TransientsPlayedOnThoseBodyparts(2, left, 1)); // idle events do not count

    PlayEvent(id, -1.0, 0.0, 0.0);
    EXPECT_TRUE(TransientsPlayedOnThoseBodyparts(2, left, 1));
    EXPECT_TRUE(TransientsPlayedOnThoseBodyparts(3, left, 1));
    EXPECT_FALSE(TransientsPlayedOnThoseBodyparts(2, right, 1));
    EXPECT_FALSE(TransientsPlayedOnThoseBodyparts(2, unheld, 1));
    EXPECT_FALSE(TransientsPlayedOnThoseBodyparts(0, left, 1)); // no stiffness tree
    EXPECT_FALSE(TransientsPlayedOnThoseBodyparts(2, left, 0));
    EXPECT_FALSE(TransientsPlayedOnThoseBodyparts(2, left, -1));
    EXPECT_FALSE(TransientsPlayedOnThoseBodyparts(2, nullptr, 1));

    // The event stays playing while its material is deleted, and then plays nothing.
    ComputeAllEvents(1.0);
    EXPECT_GT(FirstAmplitudes(Frame(kArms)).first, 0);
    EXPECT_TRUE(DeleteHM(id));
    ComputeAllEvents(1.03);
    EXPECT_EQ(FirstAmplitudes(Frame(kArms)), std::make_pair(0, 0));
    EXPECT_FALSE(TransientsPlayedOnThoseBodyparts(2, left, 1));
    Quit();
}

} // namespace
