// Commands seen through the real engine: bench devices on both arms, a profile on disk, and the
// frame loop's two steps (queue playback, then the frame's computation) driven by hand.
#include "ServiceTestSupport.h"

#include <cmath>

namespace {

using namespace ServiceTests;

constexpr int kVibration = 2;
constexpr int kAmplitude = 0;

// The sum of the amplitude samples of every cell of a body part in the last frame.
double Energy(int bodyPartId)
{
    double sum = 0.0;
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z) {
            const int size = GetOutputBufferSize(kVibration, bodyPartId, x, 0, z, kAmplitude);
            if (size <= 0)
                continue;
            std::vector<double> samples(static_cast<std::size_t>(size));
            GetOutputBuffer(samples.data(), size, kVibration, bodyPartId, x, 0, z, kAmplitude);
            for (double s : samples)
                sum += std::fabs(s);
        }
    return sum;
}

class Effects : public Backend {
protected:
    void SetUp() override
    {
        Backend::SetUp();
        ASSERT_EQ(AddDevice(DeviceText("sleeve_right.json").c_str()), 2);
        ASSERT_EQ(AddDevice(DeviceText("sleeve_left.json").c_str()), 2);
        WriteGameFile("Game", "Buzz.haps", MaterialText("example_v5.haps"));
        WriteGameFile("Game", "haptic.config", R"({"ExternalCommands": [
            {"External_Command_ID": "Hit", "Haptic_Events": [{"Haptic_Effect": "Buzz",
                "Targeting": [{"Target": "Upper_arm", "Spatialization": "Right"}]}]},
            {"External_Command_ID": "Soft", "Haptic_Events": [{"Haptic_Effect": "Buzz", "Mixing": "Merge",
                "Targeting": [{"Target": "Upper_arm", "Spatialization": "Left", "Gain": 0.5}]}]},
            {"External_Command_ID": "Hum", "Haptic_Events": [{"Haptic_Effect": "Buzz", "Loop": "infinity",
                "Targeting": [{"Target": "Lower_arm", "Spatialization": "Right"}]}]},
            {"External_Command_ID": "Calm", "Interrupts_Commands": "All"}]})");
        CoutCapture quiet;
        ASSERT_EQ(Vornel::ExecuteCommand("load;Game"), 0);
        ASSERT_EQ(Vornel::ExecuteCommand("active;Game"), 0);
    }

    // One frame of the frame loop at engine time t.
    static void Frame(double t)
    {
        Vornel::PlayPendingEvents(t);
        ComputeAllEvents(t);
    }
};

constexpr double kStart = 7.0;

TEST_F(Effects, APlayedCommandRendersOnItsTargetsFromTheNextFrame)
{
    ASSERT_EQ(Vornel::ExecuteCommand("play;Hit"), 0);
    ASSERT_EQ(Vornel::ExecuteCommand("play;Soft"), 0);
    ComputeAllEvents(kStart); // a frame computed before the queue is played shows nothing
    EXPECT_EQ(Energy(112), 0.0);

    Frame(kStart);
    const double right = Energy(112), left = Energy(212);
    EXPECT_GT(right, 0.0);
    EXPECT_NEAR(left, 0.5 * right, 1e-9 * right) << "the target's gain";
    EXPECT_EQ(Energy(114), 0.0);
    EXPECT_EQ(Energy(214), 0.0);

    ASSERT_EQ(Vornel::ExecuteCommand("stop;Hit"), 0);
    Frame(kStart + 0.03);
    EXPECT_EQ(Energy(112), 0.0);
    EXPECT_GT(Energy(212), 0.0);
}

TEST_F(Effects, LoopCountsAndInterruptsFromTheProfile)
{
    ASSERT_EQ(Vornel::ExecuteCommand("play;Hit"), 0);
    ASSERT_EQ(Vornel::ExecuteCommand("play;Hum"), 0);
    double t = kStart;
    for (; t < kStart + 1.0; t += 0.03)
        Frame(t);
    EXPECT_EQ(Energy(112), 0.0) << "played once, long over";
    EXPECT_GT(Energy(114), 0.0) << "repeats until stopped";

    ASSERT_EQ(Vornel::ExecuteCommand("play;Calm"), 0);
    Frame(t);
    EXPECT_EQ(Energy(114), 0.0);

    ASSERT_EQ(Vornel::ExecuteCommand("play;Hum"), 0);
    Frame(t += 0.03);
    EXPECT_GT(Energy(114), 0.0);
    ASSERT_EQ(Vornel::ExecuteCommand("unload;Game"), 0);
    Frame(t += 0.03);
    EXPECT_EQ(Energy(114), 0.0) << "an unloaded game plays nothing";
}

} // namespace
