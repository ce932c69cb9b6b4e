#pragma once
// Shared aids of the provider's tests: the exports over the real engine and the in-test SDK.
#include "FakeSdk.h"

#include "engine/api/Vossa.h"
#include "providers/morvane/MorvaneProvider.h"
#include "tests/engine/runtime/DescriptionBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ProviderTests {

using Bytes = std::vector<std::uint8_t>;
using Ids = std::vector<int>;
using RuntimeTests::json;

// A body part of height x angle cells with one band, two points and one transient slot (48 bits a
// cell: one cell makes a 7-byte frame, two cells 13 bytes); perception 3 puts it on stiffness.
inline json Part(int bodyPartId, int cells = 1, int perception = 1)
{
    return RuntimeTests::BodyPartJson(bodyPartId, 1, cells, 1, 2, 1, perception);
}

inline json Description(const std::vector<json>& parts)
{
    return RuntimeTests::DeviceJson(parts);
}

inline FakeDeviceSpec Device(const std::string& id, const json& description, Sending sending = Sending::Accept)
{
    return FakeDeviceSpec{id, description.dump(), S_OK, sending};
}

// What the engine itself answers for ids: frame size, and the frame (empty for -1).
inline int EngineFrameSize(const Ids& ids)
{
    return GetFrameSize(ids.data(), static_cast<int>(ids.size()));
}

inline Bytes EngineFrame(const Ids& ids)
{
    const int size = EngineFrameSize(ids);
    Bytes out(static_cast<std::size_t>(size > 0 ? size : 0), 0);
    const int written = GetPelloraHapticFrame(ids.data(), static_cast<int>(ids.size()), out.data());
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

// Plays a rising vibration on the whole body and computes a frame, so frames carry samples.
inline void PlayEverywhere(double time)
{
    double amplitudes[] = {0.0, 0.2, 1.0, 0.9};
    const int id = AddParametricEffect(amplitudes, 4, nullptr, 0, 50.0, 300.0, nullptr, 0, true);
    const Vossa::Command everywhere{1, 0, 0};
    AddTargetToEventMarshal(id, &everywhere, 1);
    PlayEvent(id, 0.0, 0.0, 0.0);
    ComputeAllEvents(time);
}

// A fresh engine, a fresh SDK and a provider back in its loaded state, for every test.
class Provider : public ::testing::Test {
protected:
    FakeSdk& sdk = FakeSdk::Instance();

    void SetUp() override
    {
        ProviderClean();
        sdk.Reset();
        handlesReleasedAfterUnload = 0;
        Quit();
        ASSERT_TRUE(Init());
    }
    void TearDown() override
    {
        EXPECT_TRUE(ProviderClean());
        EXPECT_FALSE(libraryLoaded);
        EXPECT_EQ(handlesReleasedAfterUnload, 0) << "device handles released after their library";
        Quit();
    }
};

} // namespace ProviderTests
