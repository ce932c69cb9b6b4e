// The seven exports over the real engine and the in-test SDK: registration, device order, the
// SDK's reports, frames sent, and the codes of each export.
#include "ProviderFixture.h"

#include "providers/morvane/DeviceManager.h"

#include <gmock/gmock.h>

#include <map>
#include <random>
#include <thread>

namespace {

using namespace ProviderTests;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Pellora::MorvaneProvider::DeviceManager;

// An arrival and the frame size of its description: 0 when it cannot be read.
struct Variant {
    FakeDeviceSpec device;
    int frameSize;
};

// The id on one body part (7 bytes), on two (13 bytes), or unreadable.
std::vector<Variant> Variants(const std::string& id, int part, int otherPart)
{
    FakeDeviceSpec unreadable = Device(id, Description({Part(otherPart)}));
    unreadable.metaData = E_FAIL;
    return {{Device(id, Description({Part(part)})), 7}, {Device(id, Description({Part(part), Part(otherPart)})), 13},
            {unreadable, 0}};
}

// Reports through the SDK, and what applying each one when made gives: the descriptions read for
// the engine, in order, and the frame size of every registered id.
class InOrder {
public:
    explicit InOrder(FakeSdk& sdk) : m_sdk(sdk) {}

    HRESULT Arrive(const Variant& arrival)
    {
        if (registered.count(arrival.device.id) == 0) {
            if (SUCCEEDED(arrival.device.metaData))
                described.push_back(arrival.device.description);
            if (arrival.frameSize > 0)
                registered.emplace(arrival.device.id, arrival.frameSize);
        }
        return m_sdk.Arrive({arrival.device});
    }
    HRESULT Leave(const std::string& id)
    {
        registered.erase(id);
        return m_sdk.Leave({id});
    }
    // The registry holds the registered ids in id order, each with its frame size.
    void ExpectRegistered() const
    {
        int index = 0;
        for (const auto& device : registered)
            EXPECT_EQ(GetMaxFrameSize(index++), device.second) << device.first;
        EXPECT_EQ(GetMaxFrameSize(index), -12);
    }

    std::vector<std::string> described;
    std::map<std::string, int> registered;

private:
    FakeSdk& m_sdk;
};

TEST_F(Provider, NothingHappensUntilInitialisedNorAfterClean)
{
    sdk.connected = {Device("A", Description({Part(212)}))};
    const auto expectIdle = [&](const char* state) {
        EXPECT_FALSE(ProviderIsPresent()) << state;
        ProviderRenderHaptics();
        for (int index : {0, -1, 5})
            EXPECT_EQ(GetMaxFrameSize(index), -10) << state << ", index " << index;
        int data[8] = {};
        EXPECT_EQ(GetFrameDecodingData(data, 0), -10) << state;
        Bytes out(16, 0xAA);
        EXPECT_EQ(RenderHapticsDebug(out.data(), 0), -10) << state;
        EXPECT_EQ(out, Bytes(16, 0xAA)) << state;
        EXPECT_TRUE(sdk.Sent().empty()) << state;
    };
    expectIdle("before ProviderInit");

    sdk.loadResult = E_FAIL;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ProviderInit());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR : Failed to get MvPellora");
    expectIdle("after a failed ProviderInit");

    sdk.loadResult = S_OK;
    ASSERT_TRUE(ProviderInit());
    EXPECT_TRUE(ProviderIsPresent());
    EXPECT_TRUE(ProviderClean());
    EXPECT_FALSE(libraryLoaded);
    EXPECT_TRUE(ProviderClean());
    EXPECT_EQ(sdk.Arrive({Device("B", Description({Part(112)}))}), E_FAIL); // no callback any more
    expectIdle("after ProviderClean");
}

TEST_F(Provider, InitialisesOnceAndDescribesEveryDeviceAgainAfterClean)
{
    sdk.connected = {Device("A", Description({Part(212)}))};
    ASSERT_TRUE(ProviderInit());
    EXPECT_TRUE(ProviderInit());
    EXPECT_EQ(sdk.loads, 1);
    EXPECT_EQ(sdk.metaDataCalls, 1);
    EXPECT_EQ(GetMaxFrameSize(0), 7);
    EXPECT_EQ(GetMaxFrameSize(1), -12);

    ASSERT_TRUE(ProviderClean());
    ASSERT_TRUE(ProviderInit());
    EXPECT_EQ(sdk.loads, 2);
    EXPECT_EQ(sdk.metaDataCalls, 2);
    EXPECT_EQ(GetMaxFrameSize(0), 7);
    EXPECT_TRUE(ProviderIsPresent());
}

TEST_F(Provider, DevicesAreOrderedByIdWhateverTheOrderReported)
{
    // Byte-wise order: "A" < "B" < "a". Sizes tell them apart: 13, 7 and 1 bytes.
    const FakeDeviceSpec a = Device("A", Description({Part(212, 2)}));
    const FakeDeviceSpec b = Device("B", Description({Part(112)}));
    const FakeDeviceSpec lower = Device("a", Description({}));
    for (const bool byCallback : {false, true}) {
        SCOPED_TRACE(byCallback ? "reported by the callback" : "listed by GetDevices");
        ProviderClean();
        sdk.Reset();
        if (byCallback) {
            ASSERT_TRUE(ProviderInit());
            for (const FakeDeviceSpec& spec : {lower, b, a})
                EXPECT_EQ(sdk.Arrive({spec}), S_OK);
        } else {
            sdk.connected = {lower, b, a};
            ASSERT_TRUE(ProviderInit());
        }
        EXPECT_EQ(GetMaxFrameSize(0), 13);
        EXPECT_EQ(GetMaxFrameSize(1), 7);
        EXPECT_EQ(GetMaxFrameSize(2), 1);
        EXPECT_EQ(GetMaxFrameSize(3), -12);
        EXPECT_EQ(GetMaxFrameSize(-1), -12);

        std::vector<int> data(12, -7);
        EXPECT_EQ(GetFrameDecodingData(data.data(), 0), 0);
        EXPECT_THAT(data, ElementsAre(212, 2, 1, 2, 1, 1, 2, 1, -7, -7, -7, -7));
        data.assign(12, -7);
        EXPECT_EQ(GetFrameDecodingData(data.data(), 1), 0);
        EXPECT_THAT(data, ElementsAre(112, 1, 1, 2, 1, -7, -7, -7, -7, -7, -7, -7));
        data.assign(12, -7);
        EXPECT_EQ(GetFrameDecodingData(data.data(), 2), 0); // no body part: nothing written
        EXPECT_EQ(GetFrameDecodingData(data.data(), 3), -12);
        EXPECT_EQ(GetFrameDecodingData(nullptr, 0), -1); // the engine's answer
        EXPECT_EQ(data, std::vector<int>(12, -7));
    }
}

TEST_F(Provider, RecordsWhatTheDescriptionNamesAndSkipsWhatItCannotRead)
{
    json faultySecondId = Description({Part(214), Part(114)});
    faultySecondId["Bodypart"][1]["BodypartID"] = "114";
    json outOfRange = Description({Part(216)});
    outOfRange["Bodypart"][0]["BodypartID"] = 4294967508.0; // 2^32 + 216
    FakeDeviceSpec noDescription = Device("6 no description", Description({Part(116)}));
    noDescription.metaData = E_FAIL;
    sdk.connected = {
        Device("1 two parts", Description({Part(212), Part(112)})),
        Device("2 no Bodypart", json{{"DeviceName", "bare"}}),
        Device("3 faulty second id", faultySecondId),
        Device("4 id out of range", outOfRange),
        FakeDeviceSpec{"5 not JSON", "{\"Bodypart\":", S_OK, Sending::Accept},
        noDescription,
    };
    ASSERT_TRUE(ProviderInit());
    EXPECT_EQ(GetMaxFrameSize(0), EngineFrameSize({212, 112}));
    EXPECT_EQ(GetMaxFrameSize(0), 13);
    EXPECT_EQ(GetMaxFrameSize(1), 1);
    EXPECT_EQ(GetMaxFrameSize(2), -12);
    // The engine keeps what it placed before the faulty element; what failed to describe itself
    // never reached it.
    EXPECT_EQ(EngineFrameSize({214}), 7);
    EXPECT_EQ(EngineFrameSize({114}), 1);
    EXPECT_EQ(EngineFrameSize({116}), 1);

    // The device without body parts is never sent a frame.
    ProviderRenderHaptics();
    const std::vector<SentFrame> sent = sdk.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, "1 two parts");
    Bytes out(16, 0);
    // One device with a frame: index 1 gets none.
    EXPECT_EQ(RenderHapticsDebug(out.data(), 1), static_cast<int>(EngineFrame({212, 112}).size()));
    EXPECT_EQ(out, Bytes(16, 0));
}

TEST_F(Provider, DevicesDescribedBeforeTheEngineStartedAreNeverServed)
{
    sdk.connected = {Device("A", Description({Part(212)}))};
    Quit();
    ASSERT_TRUE(ProviderInit());
    EXPECT_TRUE(ProviderIsPresent());
    EXPECT_EQ(GetMaxFrameSize(0), -1);
    ASSERT_TRUE(Init());
    ASSERT_EQ(AddDevice(Description({Part(212)}).dump().c_str()), 1);
    ProviderRenderHaptics();
    Bytes out(16, 0);
    EXPECT_EQ(RenderHapticsDebug(out.data(), 0), -12);
    EXPECT_TRUE(sdk.Sent().empty());
}

TEST_F(Provider, ReportsAreAppliedInOrderByTheNextCall)
{
    const FakeDeviceSpec a = Device("A", Description({Part(212)}));
    const FakeDeviceSpec b = Device("B", Description({Part(112)}));
    sdk.devicesResult = E_FAIL; // no device now; they come through the callback
    ASSERT_TRUE(ProviderInit());
    EXPECT_FALSE(ProviderIsPresent());

    EXPECT_EQ(sdk.Arrive({}), E_FAIL);
    EXPECT_EQ(sdk.Leave({}), E_FAIL);
    EXPECT_EQ(sdk.Arrive({a}), S_OK);
    EXPECT_EQ(sdk.metaDataCalls, 0); // recorded only
    EXPECT_TRUE(ProviderIsPresent());
    EXPECT_EQ(sdk.metaDataCalls, 1);

    // A known id is passed over, whatever it describes now.
    EXPECT_EQ(sdk.Arrive({Device("A", Description({Part(212, 2)})), b}), S_OK);
    EXPECT_EQ(GetMaxFrameSize(0), 7);
    EXPECT_EQ(GetMaxFrameSize(1), 7);
    EXPECT_EQ(sdk.metaDataCalls, 2);

    // Arrived and gone before the next call: described to the engine, then dropped. Gone and
    // back: recorded.
    const FakeDeviceSpec c = Device("C", Description({Part(216)}));
    sdk.Arrive({c});
    sdk.Leave({"C"});
    sdk.Leave({"A", "unknown"});
    sdk.Arrive({a});
    EXPECT_EQ(GetMaxFrameSize(2), -12);
    EXPECT_EQ(GetMaxFrameSize(0), 7);

    // Removed devices leave their body parts in the engine.
    sdk.Leave({"A"});
    sdk.Leave({"B"});
    EXPECT_FALSE(ProviderIsPresent());
    EXPECT_EQ(EngineFrameSize({212, 112, 216}), 19); // 7 + 3 x 48 bits
}

TEST_F(Provider, ReportsWhileNoExportRunsKeepOnlyWhatDecidesTheDevices)
{
    // Two ids, each arriving with one of two descriptions (7- and 13-byte frames), so the frame
    // size tells which arrival was registered.
    const std::map<std::string, std::vector<Variant>> variants = {{"A", Variants("A", 212, 216)},
                                                                  {"B", Variants("B", 112, 116)}};
    sdk.connected = {variants.at("B")[1].device};
    ASSERT_TRUE(ProviderInit());
    InOrder model(sdk);
    model.registered = {{"B", 13}};
    const auto callback = std::dynamic_pointer_cast<DeviceManager>(sdk.Callback());
    ASSERT_TRUE(callback);

    // Two more ids whose reports, made before the flood, every fold must keep deciding: E registers
    // its first readable arrival, the third of its run; F its arrival after its removal.
    const std::vector<Variant> e = Variants("E", 244, 144), f = Variants("F", 244, 144);
    for (const Variant& arrival : {e[2], e[2], e[0], e[1], e[1], e[1], e[2]})
        ASSERT_EQ(model.Arrive(arrival), S_OK);
    ASSERT_EQ(model.Arrive(f[1]), S_OK);
    ASSERT_EQ(model.Leave("F"), S_OK);
    ASSERT_EQ(model.Arrive(f[0]), S_OK);
    ASSERT_EQ(model.Arrive(f[1]), S_OK);

    std::mt19937 random(7);
    std::size_t mostPending = 0;
    for (int report = 0; report < 100000; ++report) {
        const std::string id = random() % 2 ? "A" : "B";
        if (random() % 2)
            ASSERT_EQ(model.Arrive(variants.at(id)[random() % 2]), S_OK);
        else
            ASSERT_EQ(model.Leave(id), S_OK);
        mostPending = std::max(mostPending, callback->PendingReportCount());
    }
    // Folded as they come: four ids never fill more than the threshold.
    EXPECT_LE(mostPending, DeviceManager::kFoldThreshold);

    ProviderRenderHaptics();
    EXPECT_EQ(callback->PendingReportCount(), 0u);
    model.ExpectRegistered();

    // An arrival that cannot be registered leaves the id to the next one, as in order: C's
    // unreadable description then a readable one registers the readable one; D's readable one
    // first keeps it.
    FakeDeviceSpec unreadable = Device("C", Description({Part(244)}));
    unreadable.metaData = E_FAIL;
    sdk.Leave({"A", "B", "E", "F"});
    sdk.Arrive({unreadable});
    sdk.Arrive({Device("C", Description({Part(244), Part(144)}))});
    sdk.Arrive({Device("D", Description({Part(144)}))});
    sdk.Arrive({Device("D", Description({Part(244), Part(144)}))});
    EXPECT_EQ(GetMaxFrameSize(0), 13);
    EXPECT_EQ(GetMaxFrameSize(1), 7);
    EXPECT_EQ(GetMaxFrameSize(2), -12);
}

// Reports made before the next export act as if each were applied when made: C's readable
// arrival between two unreadable ones registers, and A's arrival between two removals still
// reaches the engine, which keeps its body part after A leaves.
TEST_F(Provider, ReportsBeforeTheNextExportActAsAppliedWhenMade)
{
    ASSERT_TRUE(ProviderInit());
    FakeDeviceSpec unreadable = Device("C", Description({Part(144)}));
    unreadable.metaData = E_FAIL;
    const FakeDeviceSpec readable = Device("C", Description({Part(144), Part(244)}));
    const FakeDeviceSpec a212 = Device("A", Description({Part(212)}));
    const FakeDeviceSpec a216 = Device("A", Description({Part(216)}));
    sdk.Arrive({unreadable});
    sdk.Arrive({a212});
    sdk.Arrive({readable});
    sdk.Leave({"A"});
    sdk.Arrive({unreadable});
    sdk.Arrive({a216});
    sdk.Leave({"A"});
    sdk.Arrive({a212});
    EXPECT_EQ(GetMaxFrameSize(0), 7);  // A, on 212
    EXPECT_EQ(GetMaxFrameSize(1), 13); // C, readable
    EXPECT_EQ(GetMaxFrameSize(2), -12);
    EXPECT_THAT(sdk.Described(), ElementsAre(a212.description, readable.description, a216.description, a212.description));
    EXPECT_EQ(EngineFrameSize({216}), 7);
}

// Up to the fold threshold every report is kept: the engine is told exactly what applying each report when
// made would tell it, in that order, and the same devices are registered.
TEST_F(Provider, ReportsUpToTheFoldThresholdReachTheEngineInOrder)
{
    const std::map<std::string, std::vector<Variant>> variants = {
        {"A", Variants("A", 212, 216)}, {"B", Variants("B", 112, 116)}, {"C", Variants("C", 244, 144)}};
    ASSERT_TRUE(ProviderInit());
    InOrder model(sdk);
    std::mt19937 random(11);
    for (std::size_t report = 0; report < DeviceManager::kFoldThreshold; ++report) {
        const std::string id = std::next(variants.begin(), static_cast<long>(random() % 3))->first;
        if (random() % 2)
            ASSERT_EQ(model.Arrive(variants.at(id)[random() % 3]), S_OK);
        else
            ASSERT_EQ(model.Leave(id), S_OK);
    }
    ProviderRenderHaptics();
    const std::vector<std::string> described = sdk.Described();
    ASSERT_EQ(described.size(), model.described.size());
    const auto differ = std::mismatch(described.begin(), described.end(), model.described.begin()).first;
    EXPECT_TRUE(differ == described.end()) << "first difference at description " << (differ - described.begin());
    model.ExpectRegistered();
}

TEST_F(Provider, ReportsFromInsideRegisterCallbackAndGetDevicesWaitForNoOne)
{
    const FakeDeviceSpec a = Device("A", Description({Part(212)}));
    const FakeDeviceSpec b = Device("B", Description({Part(112)}));
    const FakeDeviceSpec c = Device("C", Description({Part(216)}));
    const FakeDeviceSpec d = Device("D", Description({Part(116)}));
    sdk.connected = {a, d};
    sdk.duringRegisterCallback = [&] {
        EXPECT_EQ(sdk.Arrive({a, c}), S_OK);
        std::thread sdkThread([&] { EXPECT_EQ(sdk.Arrive({b}), S_OK); });
        sdkThread.join();
    };
    sdk.duringGetDevices = [&] { EXPECT_EQ(sdk.Leave({"C"}), S_OK); };
    ASSERT_TRUE(ProviderInit());
    // A, C, B from the callback, then A again and D from the list: A described twice.
    EXPECT_EQ(sdk.metaDataCalls, 5);
    for (int index : {0, 1, 2})
        EXPECT_EQ(GetMaxFrameSize(index), 7) << index;
    EXPECT_EQ(GetMaxFrameSize(3), -12);
    EXPECT_EQ(EngineFrameSize({216}), 7); // C's body part stays in the engine
}

TEST_F(Provider, EveryDeviceIsSentItsFrameOfTheComputedFrame)
{
    sdk.connected = {Device("B", Description({Part(112)})), Device("A", Description({Part(212, 2)})),
                     Device("S stiffness only", Description({Part(216, 1, 3)}))};
    ASSERT_TRUE(ProviderInit());
    EXPECT_EQ(GetMaxFrameSize(2), 1);
    PlayEverywhere(0.5);
    ProviderRenderHaptics();
    const Bytes a = EngineFrame({212}), b = EngineFrame({112});
    ASSERT_EQ(a.size(), 8u); // 7 + 2 x 28 bits without transients
    EXPECT_NE(a, Bytes(8, 0)) << "the frame carries samples";
    EXPECT_THAT(sdk.Sent(), ElementsAre(SentFrame{"A", a}, SentFrame{"B", b}));

    // A device that arrives is served from the next frame on; one that left is not. C places 216
    // on the vibration tree, so the stiffness device has a frame from then on too.
    sdk.ClearSent();
    sdk.Arrive({Device("C", Description({Part(216)}))});
    sdk.Leave({"A"});
    ComputeAllEvents(0.53);
    ProviderRenderHaptics();
    const Bytes c = EngineFrame({216});
    EXPECT_THAT(sdk.Sent(), ElementsAre(SentFrame{"B", EngineFrame({112})}, SentFrame{"C", c},
                                        SentFrame{"S stiffness only", c}));
}

TEST_F(Provider, RenderingGoesOnPastARefusalAndStopsAtAnException)
{
    // "1" has no frame (stiffness only); "2" and "3" have frames of 8 and 5 bytes.
    struct Case {
        const char* name;
        Sending second;
        bool debug;
        int index;
        int result;
        std::vector<std::string> served;
        const char* copied; // whose frame out receives
    };
    const Case cases[] = {
        {"debug, index 1", Sending::Accept, true, 1, 5, {"2", "3"}, "3"},
        {"debug, index 0", Sending::Accept, true, 0, 5, {"2", "3"}, "2"},
        {"debug, index 2", Sending::Accept, true, 2, 5, {"2", "3"}, nullptr},
        {"debug, second refuses", Sending::Refuse, true, 1, -11, {}, nullptr},
        {"debug, second throws", Sending::Throw, true, 1, -1, {}, nullptr},
        {"render, second refuses", Sending::Refuse, false, 0, 0, {"3"}, nullptr},
        {"render, second throws", Sending::Throw, false, 0, 0, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderClean();
        sdk.Reset();
        sdk.connected = {Device("1", Description({Part(216, 1, 3)})), Device("2", Description({Part(212, 2)}), c.second),
                         Device("3", Description({Part(112)}))};
        ASSERT_TRUE(ProviderInit());
        Bytes out(32, 0xAA);
        if (c.debug)
            EXPECT_EQ(RenderHapticsDebug(out.data(), c.index), c.result);
        else
            ProviderRenderHaptics();
        std::vector<std::string> served;
        for (const SentFrame& frame : sdk.Sent())
            served.push_back(frame.id);
        EXPECT_EQ(served, c.served);
        Bytes expected(32, 0xAA);
        if (c.copied != nullptr) {
            const Bytes frame = EngineFrame(std::string(c.copied) == "2" ? Ids{212} : Ids{112});
            std::copy(frame.begin(), frame.end(), expected.begin());
        }
        EXPECT_EQ(out, expected);
    }
}

// A description whose second body part the engine refuses (no "Characteristics") names an id
// that another device places later: the first device's frame then outgrows the size stored for it.
TEST_F(Provider, FramesGrowingPastTheStoredSizeStayWhole)
{
    json grows = Description({Part(212), Part(112, 2)});
    grows["Bodypart"][1].erase("Characteristics");
    sdk.connected = {Device("A", grows)};
    ASSERT_TRUE(ProviderInit());
    ASSERT_EQ(GetMaxFrameSize(0), 7);
    sdk.Arrive({Device("B", Description({Part(112, 2)}))});
    ASSERT_EQ(GetMaxFrameSize(1), 13);

    PlayEverywhere(0.5);
    ProviderRenderHaptics();
    const Bytes whole = EngineFrame({212, 112});
    ASSERT_EQ(whole.size(), 12u); // 7 + 3 x 28 bits, past the 7 bytes stored
    EXPECT_THAT(sdk.Sent(), ElementsAre(SentFrame{"A", whole}, SentFrame{"B", EngineFrame({112})}));
    EXPECT_EQ(GetMaxFrameSize(0), 7);

    // The caller's array holds the stored size: no more is copied into it.
    Bytes out(32, 0xAA);
    EXPECT_EQ(RenderHapticsDebug(out.data(), 0), static_cast<int>(EngineFrame({112}).size()));
    Bytes expected(whole.begin(), whole.begin() + 7);
    expected.resize(32, 0xAA);
    EXPECT_EQ(out, expected);
}

TEST_F(Provider, RenderHapticsDebugWithoutAnArrayStillSends)
{
    sdk.connected = {Device("A", Description({Part(212)}))};
    ASSERT_TRUE(ProviderInit());
    EXPECT_EQ(RenderHapticsDebug(nullptr, 0), static_cast<int>(EngineFrame({212}).size()));
    EXPECT_EQ(sdk.Sent().size(), 1u);
}

} // namespace
