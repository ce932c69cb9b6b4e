// Devices arrive and leave without pause on the SDK's own thread while the caller renders frame
// after frame, queries the registry, and cleans and initialises again now and then. Built for the
// sanitizers: a race or a stale handle shows as a report; the checks below catch wrong frames.
#include "ProviderFixture.h"

#include <chrono>
#include <map>
#include <thread>

namespace {

using namespace ProviderTests;

constexpr int kFrames = 3000;
constexpr int kRestartEvery = 750;
// Reports the SDK's thread makes during each frame.
constexpr int kReportsPerFrame = 4;

bool WaitForChurn(FakeSdk& sdk)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sdk.churnBudget != 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(ProviderStress, DevicesComeAndGoWhileFramesRender)
{
    FakeSdk& sdk = FakeSdk::Instance();
    ProviderClean();
    sdk.Reset();
    Quit();
    ASSERT_TRUE(Init());

    // Six devices on body parts of their own; each one's frame size as the engine gives it.
    const std::map<std::string, Ids> ids = {{"arm left", {212}},  {"arm right", {112}}, {"hand left", {216, 244}},
                                            {"hand right", {116}}, {"vest", {340, 325}}, {"bare", {}}};
    for (const auto& device : ids) {
        std::vector<json> parts;
        for (int id : device.second)
            parts.push_back(Part(id, 2));
        sdk.churn.push_back(Device(device.first, Description(parts)));
    }
    sdk.connected = {sdk.churn[0], sdk.churn[3]};
    sdk.duringRegisterCallback = [&] { sdk.Arrive({sdk.churn[1]}); };
    PlayEverywhere(0.0);

    sdk.churnBudget = 0;
    ASSERT_TRUE(ProviderInit());
    int restarts = 0;
    std::vector<std::uint8_t> out(4096);
    for (int frame = 1; frame <= kFrames; ++frame) {
        // The SDK's thread reports while this frame renders; the next frame waits for it.
        ASSERT_TRUE(WaitForChurn(sdk)) << "the SDK's thread made no reports, frame " << frame;
        sdk.churnBudget = kReportsPerFrame;
        ComputeAllEvents(0.03 * frame);
        ProviderRenderHaptics();
        if (frame % 10 == 0) {
            ProviderIsPresent();
            GetMaxFrameSize(frame % 4);
            RenderHapticsDebug(out.data(), frame % 3);
        }
        if (frame % kRestartEvery == 0) {
            ASSERT_TRUE(ProviderClean());
            ASSERT_FALSE(libraryLoaded);
            ASSERT_TRUE(ProviderInit());
            ++restarts;
        }
    }
    ASSERT_TRUE(ProviderClean());

    const std::vector<SentFrame> sent = sdk.Sent();
    EXPECT_GT(sent.size(), static_cast<std::size_t>(kFrames)) << "devices were served";
    EXPECT_GE(sdk.churnReports, (kFrames - 1) * kReportsPerFrame);
    EXPECT_EQ(restarts, kFrames / kRestartEvery);
    // Without transients a device's frames all have the length of the engine's frame now.
    std::map<std::string, std::size_t> lengths;
    for (const auto& device : ids)
        lengths[device.first] = EngineFrame(device.second).size();
    for (const SentFrame& frame : sent) {
        ASSERT_NE(lengths.at(frame.id), 0u) << "a device without body parts was sent a frame";
        ASSERT_EQ(frame.bytes.size(), lengths.at(frame.id)) << frame.id;
    }
    EXPECT_EQ(handlesReleasedAfterUnload, 0);
    Quit();
}

} // namespace
