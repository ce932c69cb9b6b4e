// The engine as the backend and the provider use it, through the exports alone: a device
// registered and sized, a material loaded and targeted, played with the negated frame time as
// offset, computed frame after frame and fetched as haptic frames.
#include "ApiFixture.h"

#include <cmath>

namespace {

using namespace ApiTests;
using RuntimeTests::BodyPartJson;

constexpr double kGain = 0.5;

// The frame fields of one actuator with one band, two points and one transient slot.
struct DecodedFrame {
    int time = -1;
    int amplitudes[2] = {-1, -1};
    int frequencies[2] = {-1, -1};
    int transientFlag = -1;
};

DecodedFrame Decode(const Bytes& frame)
{
    DecodedFrame d;
    BitReader bits(frame);
    d.time = bits.Read(7);
    EXPECT_EQ(bits.Read(1), 1); // band flag
    for (int k = 0; k < 2; ++k) {
        d.amplitudes[k] = bits.Read(6);
        d.frequencies[k] = bits.Read(7);
    }
    d.transientFlag = bits.Read(1);
    return d;
}

// The 6-bit code of an amplitude, as the frame carries it.
int AmplitudeCode(double value)
{
    return static_cast<int>(std::min(std::max(value, 0.0), 1.0) * 63.0);
}

TEST(Scenario, BackendAndProviderThroughTheExports)
{
    Quit();
    ASSERT_TRUE(Init());

    // Provider: the device's body part 212 (left upper arm), 50..300 Hz, B = 1, P = 2, T = 1.
    ASSERT_EQ(AddDevice(DeviceText({BodyPartJson(212, 1, 1, 1, 2, 1)}).c_str()), 1);
    const int ids[] = {212};
    const int frameSize = GetFrameSize(ids, 1);
    ASSERT_EQ(frameSize, 7);

    // Backend "load" and "play": the material, its mixing, one target record, gain and loop count.
    const int id = AddHM(MaterialText("example_v5.haps").c_str());
    ASSERT_EQ(id, 0);
    EventOverride(id, false);
    const Vossa::Command leftArm{1, 200, 2};
    AddTargetToEventMarshal(id, &leftArm, 1);
    SetTargetIntensityMarshal(id, &leftArm, 1, kGain);
    SetEventLoop(id, 1);

    // Frame loop: play at t0 with offset -t0, then compute and fetch every 30 ms.
    const double t0 = 12.0;
    PlayEvent(id, -t0, 0.0, 0.0);
    for (int k = 0; k < 4; ++k) {
        ComputeAllEvents(t0 + 0.03 * k);
        Bytes frame(static_cast<std::size_t>(frameSize), 0);
        const int written = GetPelloraHapticFrame(ids, 1, frame.data());
        ASSERT_GT(written, 0);
        ASSERT_LE(written, frameSize);
        const DecodedFrame d = Decode(frame);
        // Two points: a fresh clock spans 40 ms from material time 0, later frames 30 ms ahead.
        const double first = 0.03 * k, span = k == 0 ? 0.04 : 0.03;
        EXPECT_EQ(d.time, static_cast<int>(std::lround(span * 1000))) << "frame " << k;
        for (int p = 0; p < 2; ++p) {
            const double s = first + p * span;
            // The device's cells take transients apart and have frequencies: HD off, transients out.
            EXPECT_EQ(d.amplitudes[p], AmplitudeCode(kGain * GetVibrationAmpAdvanced(id, s, 1, false)))
                << "frame " << k << " point " << p;
            EXPECT_EQ(d.frequencies[p], 50) << "150 Hz in 50..300"; // 127 / 250 x (150 - 50)
        }
        EXPECT_EQ(d.transientFlag, 0); // the material has no transients
    }
    EXPECT_GT(Decode(Frame({212})).amplitudes[0], 0); // amplitudes did reach the frame
    EXPECT_FALSE(TransientsPlayedOnThoseBodyparts(2, ids, 1));

    // Stopped, the next frame carries silence; the provider would still send it.
    StopEvent(id);
    ComputeAllEvents(t0 + 0.12);
    const DecodedFrame silent = Decode(Frame({212}));
    EXPECT_EQ(silent.amplitudes[0], 0);
    EXPECT_EQ(silent.amplitudes[1], 0);
    Quit();
}

} // namespace
