// The plug-in as the backend links it, over the simulated SDK found by the real loader and the
// real engine: registration, device order, codes, and the frames that reach the devices.
#include "SdkTestSupport.h"
#include "SimulatedSdkControl.h"

#include "engine/api/Vossa.h"
#include "providers/morvane/MorvaneProvider.h"
#include "providers/morvane/sdk/MvPellora.h"
#include "tests/engine/api/ApiFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#if defined(_WIN32)
#include "InstallDirRegistry.h"
#endif

namespace {

using ApiTests::BitReader;
using ApiTests::Bytes;
using ApiTests::Ids;
using RuntimeTests::json;

// Output kind passed to GetOutputBuffer when the test reads back the samples the engine rendered.
constexpr int kVibration = 2;

// Where the loader looks for the SDK: the vendor install folder in the registry (Windows), the
// library's path in the environment (native). An empty folder takes the setting away.
void PointLoaderAt(const std::string& folder)
{
#if defined(_WIN32)
    // The value is removed first so a folder set by an earlier call never lingers; an empty folder
    // leaves no value at all.
    InstallDirRegistry::Remove();
    if (!folder.empty()) {
        ASSERT_TRUE(InstallDirRegistry::Set(InstallDirRegistry::kVendorKey, folder));
    }
#else
    // Natively an empty folder sets the variable to an empty string rather than removing it;
    // otherwise it points at folder + "/Debug/x64/" + the library file.
    MvSimTest::SetEnvironment("VORNEL_MVPELLORA_LIBRARY",
                              folder.empty() ? "" : folder + "/Debug/x64/" MVSIM_LIBRARY_FILE);
#endif
}

const char* const kSdkFolder = MVSIM_DEFAULT_FOLDER;
// The same path the native loader is pointed at, so the library the test holds is the one the
// provider loads.
const std::string kSdkLibrary = std::string(MVSIM_DEFAULT_FOLDER) + "/Debug/x64/" MVSIM_LIBRARY_FILE;

json Part(int bodyPartId, int cells = 1, int perception = 1)
{
    return RuntimeTests::BodyPartJson(bodyPartId, 1, cells, 1, 2, 1, perception);
}

json Device(const std::string& id, const json& description)
{
    return {{"id", id}, {"description", description}};
}

json Builtin(const std::string& id, const std::string& builtin)
{
    return {{"id", id}, {"builtin", builtin}};
}

int EngineFrameSize(const Ids& ids)
{
    return GetFrameSize(ids.data(), static_cast<int>(ids.size()));
}

class SimulatedSdk : public ::testing::Test {
protected:
    // Shared by every test of the suite; it is resolved once against the held library and reset
    // before each test.
    static MvSimControl sim;

    static void SetUpTestSuite()
    {
        PointLoaderAt(kSdkFolder);
        // Held loaded by the test, the SDK keeps a declared set from one load to the next.
        sdkLibrary = new MvSimTest::Library(kSdkLibrary);
        ASSERT_TRUE(sdkLibrary->Loaded()) << kSdkLibrary;
        std::string error;
        // Resolve must succeed before any sim call below; its error text goes into the failure
        // message.
        ASSERT_TRUE(sim.Resolve(&error)) << error;
    }
    static void TearDownTestSuite()
    {
        // The provider is cleaned before the loader setting goes and before the test's own hold on
        // the SDK library ends.
        ProviderClean();
        PointLoaderAt("");
        delete sdkLibrary;
        sdkLibrary = nullptr;
    }
    void SetUp() override
    {
        // Every test starts from a cleaned provider, a reset simulator and a freshly initialised
        // engine.
        ProviderClean();
        sim.MvSimReset();
        Quit();
        ASSERT_TRUE(Init());
    }
    void TearDown() override
    {
        EXPECT_TRUE(ProviderClean());
        // No live roots after a clean means everything the provider obtained from the SDK was
        // released again.
        EXPECT_EQ(sim.MvSimLiveRoots(), 0);
        Quit();
    }

    // extra carries set-wide options such as getDevicesResult; its "devices" key is always
    // replaced by the given list.
    static void Declare(const std::vector<json>& devices, const json& extra = json::object())
    {
        json set = extra;
        set["devices"] = json::array();
        for (const json& device : devices)
            set["devices"].push_back(device);
        ASSERT_EQ(sim.MvSimDeclareDevices(set.dump().c_str()), 0) << set.dump();
    }
    static std::vector<MvSimControl::Frame> Frames() { return sim.Frames(); }
    static std::vector<std::string> FrameIds()
    {
        std::vector<std::string> ids;
        for (const MvSimControl::Frame& frame : sim.Frames())
            ids.push_back(frame.deviceId);
        return ids;
    }
    // Prepending a newline lets the first log line match too, and each hit must start a line;
    // matching is by prefix, so "GetMetaData A" would also count a line beginning "GetMetaData
    // AB".
    static int LogCount(const std::string& line)
    {
        const std::string log = "\n" + sim.CallLog();
        int count = 0;
        for (std::string::size_type at = log.find("\n" + line); at != std::string::npos;
             at = log.find("\n" + line, at + 1))
            ++count;
        return count;
    }

private:
    static MvSimTest::Library* sdkLibrary;
};

MvSimControl SimulatedSdk::sim;
MvSimTest::Library* SimulatedSdk::sdkLibrary = nullptr;

TEST_F(SimulatedSdk, DevicesAreIndexedInIdOrderWhateverTheOrderReported)
{
    // Reported as B, A, then AB through the callback; the expected indices follow id order A, AB,
    // B, and index 3 does not exist, giving -12.
    Declare({Builtin("B", "sleeve_right"), Builtin("A", "sleeve_left"),
             json{{"id", "AB"}, {"builtin", "headband"}, {"arriveAfterMs", 0}}});
    ASSERT_TRUE(ProviderInit());
    // Before AB arrives only two devices exist, so a positive size at index 2 shows the third has
    // been indexed.
    ASSERT_TRUE(MvSimTest::WaitUntil([] { return GetMaxFrameSize(2) > 0; })) << "AB never arrived";
    EXPECT_EQ(GetMaxFrameSize(0), EngineFrameSize({212, 214}));
    EXPECT_EQ(GetMaxFrameSize(1), EngineFrameSize({359}));
    EXPECT_EQ(GetMaxFrameSize(2), EngineFrameSize({112, 114}));
    EXPECT_EQ(GetMaxFrameSize(3), -12);
    // Filled with -7 so entries the call leaves alone stay recognisable; only the first entry, the
    // body part id, is checked.
    std::vector<int> data(256, -7);
    ASSERT_EQ(GetFrameDecodingData(data.data(), 0), 0);
    EXPECT_EQ(data[0], 212);
    ASSERT_EQ(GetFrameDecodingData(data.data(), 2), 0);
    EXPECT_EQ(data[0], 112);
    EXPECT_EQ(GetFrameDecodingData(data.data(), 3), -12);
}

TEST_F(SimulatedSdk, DescriptionsTheRegistryCannotReadAreSkipped)
{
    json faulty = RuntimeTests::DeviceJson({Part(212), Part(112)});
    faulty["Bodypart"][1]["BodypartID"] = "112";
    json mute = Builtin("mute", "headband");
    mute["metaDataResult"] = "E_FAIL";
    // One description has a string body part id, one has no body parts, one's metadata query fails
    // and one is not valid JSON.
    Declare({Device("faulty second id", faulty), Device("no body parts", json{{"DeviceName", "bare"}}), mute,
             Device("not JSON", "{\"Bodypart\": [")});
    ASSERT_TRUE(ProviderInit());
    EXPECT_TRUE(ProviderIsPresent());
    EXPECT_EQ(GetMaxFrameSize(0), 1); // "no body parts" alone is recorded
    EXPECT_EQ(GetMaxFrameSize(1), -12);
    // The engine placed the faulty description's first body part and stopped there.
    EXPECT_EQ(EngineFrameSize({212}), 7);
    // A size of 1, as for the failed headband's 359, shows body part 112 was never placed.
    EXPECT_EQ(EngineFrameSize({112}), 1);
    EXPECT_EQ(EngineFrameSize({359}), 1);

    ProviderRenderHaptics();
    Bytes out(64, 0xAA);
    // The only indexed device has no body parts, so the debug call returns -12 and writes nothing
    // into the buffer.
    EXPECT_EQ(RenderHapticsDebug(out.data(), 0), -12);
    EXPECT_TRUE(Frames().empty()) << "a device without body parts was sent a frame";
    EXPECT_EQ(out, Bytes(64, 0xAA));
}

TEST_F(SimulatedSdk, RenderHapticsDebugServesEveryDeviceAndCopiesOne)
{
    // "1" serves stiffness only and has no frame; "2" and "3" have frames.
    Declare({Device("1", RuntimeTests::DeviceJson({Part(216, 1, 3)})), Builtin("2", "sleeve_left"),
             Builtin("3", "sleeve_right")});
    ASSERT_TRUE(ProviderInit());
    const Bytes second = ApiTests::Frame({212, 214}), third = ApiTests::Frame({112, 114});

    Bytes out(4096, 0xAA); // room for the largest frame of these devices
    // Index 1 yields the frame of "3", while the stiffness-only "1" is sent nothing.
    EXPECT_EQ(RenderHapticsDebug(out.data(), 1), static_cast<int>(third.size()));
    EXPECT_TRUE(std::equal(third.begin(), third.end(), out.begin()));
    // The byte right after the frame is untouched, so exactly the frame's length is copied.
    EXPECT_EQ(out[third.size()], 0xAA);
    EXPECT_THAT(FrameIds(), ::testing::ElementsAre("2", "3"));

    struct Case {
        const char* name;
        std::int32_t result;
        int throws;
        bool debug;
        int expected;
        std::vector<std::string> served;
    };
    // Under debug a refusal by "2" gives -11 and a throw gives -1, and "3" is not sent in either;
    // a plain render goes on to "3" after a refusal but not after a throw.
    const Case cases[] = {
        {"debug, second refuses", static_cast<std::int32_t>(E_FAIL), 0, true, -11, {"2"}},
        {"debug, second throws", S_OK, 1, true, -1, {"2"}},
        {"render, second refuses", static_cast<std::int32_t>(E_FAIL), 0, false, 0, {"2", "3"}},
        {"render, second throws", S_OK, 1, false, 0, {"2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting for "2" persists from case to case; the capture is cleared so only this
        // call's frames are compared.
        ASSERT_EQ(sim.MvSimSetSendFrame("2", c.result, c.throws), 0);
        sim.MvSimClearCapture();
        if (c.debug)
            EXPECT_EQ(RenderHapticsDebug(out.data(), 0), c.expected);
        else
            ProviderRenderHaptics();
        EXPECT_EQ(FrameIds(), c.served);
        const std::vector<MvSimControl::Frame> frames = Frames();
        ASSERT_FALSE(frames.empty());
        // The first captured frame belongs to "2" and records whether its send threw.
        EXPECT_EQ(frames[0].threw, c.throws != 0);
    }
}

TEST_F(SimulatedSdk, InitialisesOnceAndAgainAfterClean)
{
    Declare({Builtin("A", "sleeve_left"), Builtin("B", "headband")});
    ASSERT_TRUE(ProviderInit());
    // A second init while loaded does nothing more: the SDK is fetched, the callback registered
    // and A's metadata read once.
    EXPECT_TRUE(ProviderInit());
    EXPECT_EQ(LogCount("GetMvPellora"), 1);
    EXPECT_EQ(LogCount("RegisterCallback"), 1);
    EXPECT_EQ(LogCount("GetMetaData A"), 1);
    EXPECT_EQ(sim.MvSimHoldsCallback(), 1);

    EXPECT_TRUE(ProviderClean());
    EXPECT_EQ(sim.MvSimLiveRoots(), 0);
    EXPECT_EQ(sim.MvSimHoldsCallback(), 0);
    EXPECT_FALSE(ProviderIsPresent());
    // After a clean every query reports -10, the code for an unloaded provider.
    EXPECT_EQ(GetMaxFrameSize(0), -10);
    Bytes out(4096, 0);
    EXPECT_EQ(RenderHapticsDebug(out.data(), 0), -10);

    ASSERT_TRUE(ProviderInit());
    EXPECT_EQ(LogCount("GetMvPellora"), 2);
    EXPECT_EQ(LogCount("GetMetaData A"), 2); // every device described to the engine again
    EXPECT_EQ(LogCount("GetMetaData B"), 2);
    EXPECT_EQ(GetMaxFrameSize(0), EngineFrameSize({212, 214}));
    EXPECT_EQ(GetMaxFrameSize(1), EngineFrameSize({359}));
}

TEST_F(SimulatedSdk, AFailedDeviceQueryLeavesTheCallback)
{
    // The initial device query fails, yet init succeeds and the registered callback still delivers
    // the device 50 ms later.
    Declare({json{{"id", "late"}, {"builtin", "headband"}, {"arriveAfterMs", 50}}}, {{"getDevicesResult", "E_FAIL"}});
    ASSERT_TRUE(ProviderInit());
    EXPECT_FALSE(ProviderIsPresent());
    ASSERT_TRUE(MvSimTest::WaitUntil([] { return ProviderIsPresent(); })) << "the device never arrived";
    EXPECT_EQ(GetMaxFrameSize(0), EngineFrameSize({359}));
}

TEST_F(SimulatedSdk, WithoutTheSdkInitFailsAndMayBeTriedAgain)
{
    // A subfolder that holds no SDK makes the loader fail.
    PointLoaderAt(std::string(kSdkFolder) + "/missing");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ProviderInit());
    const std::string output = testing::internal::GetCapturedStdout();
    // The message is 31 characters long, so the last 31 characters of the output must be exactly
    // it; shorter output is compared whole.
    EXPECT_EQ(output.substr(output.size() < 31 ? 0 : output.size() - 31), "ERROR : Failed to get MvPellora");
    EXPECT_EQ(GetMaxFrameSize(0), -10);
    PointLoaderAt(kSdkFolder);
    // Once the loader points at the SDK again, init succeeds: the failed attempt left nothing that
    // blocks a retry.
    EXPECT_TRUE(ProviderInit());
}

// Samples of one actuator of one band and two points, as the frame carries them.
struct ActuatorCodes {
    int amplitudes[2];
    int frequencies[2];
    bool operator==(const ActuatorCodes& o) const
    {
        return std::equal(amplitudes, amplitudes + 2, o.amplitudes) && std::equal(frequencies, frequencies + 2, o.frequencies);
    }
};

TEST_F(SimulatedSdk, CapturedFramesCarryWhatTheEngineRendered)
{
    // Left upper arm, one row of two cells, 50..300 Hz, one band of two points, one transient slot.
    Declare({Device("arm", RuntimeTests::DeviceJson({Part(212, 2)}))});
    ASSERT_TRUE(ProviderInit());
    std::vector<int> layout(16, -7);
    ASSERT_EQ(GetFrameDecodingData(layout.data(), 0), 0);
    ASSERT_THAT(std::vector<int>(layout.begin(), layout.begin() + 8), ::testing::ElementsAre(212, 2, 1, 2, 1, 1, 2, 1));

    double amplitudes[] = {0.0, 0.1, 0.2, 0.9, 0.4, 0.5};
    double frequencies[] = {0.0, 80.0, 0.4, 260.0};
    const int id = AddParametricEffect(amplitudes, 6, frequencies, 4, 50.0, 300.0, nullptr, 0, true);
    ASSERT_GE(id, 0);
    const Vossa::Command leftArm{1, 200, 2};
    AddTargetToEventMarshal(id, &leftArm, 1);
    const double t0 = 3.0;
    // Frames are then computed at t0 + 0.03k for k = 0..5, that is from 3.00 to 3.15.
    PlayEvent(id, -t0, 0.0, 0.0);

    int sampled = 0;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        sim.MvSimClearCapture();
        ComputeAllEvents(t0 + 0.03 * k);
        ProviderRenderHaptics();
        const std::vector<MvSimControl::Frame> frames = Frames();
        ASSERT_EQ(frames.size(), 1u);
        // Each sent frame is byte for byte the engine's own frame for body part 212.
        EXPECT_EQ(frames[0].bytes, ApiTests::Frame({212}));

        BitReader bits(frames[0].bytes);
        bits.Read(7); // frame time
        for (int column = 0; column < 2; ++column) {
            std::vector<double> amp(2, 0.0), freq(2, 0.0);
            GetOutputBuffer(amp.data(), 2, kVibration, 212, column, 0, 0, 0);
            GetOutputBuffer(freq.data(), 2, kVibration, 212, column, 0, 0, 1);
            ActuatorCodes rendered{}, sent{};
            for (int p = 0; p < 2; ++p) {
                // Amplitude is clamped to 0..1, scaled by 63 and truncated: 0.5 gives 31.
                rendered.amplitudes[p] = static_cast<int>(std::clamp(amp[p], 0.0, 1.0) * 63.0);
                const double s = 127.0 / 250.0;
                rendered.frequencies[p] =
                    std::clamp(static_cast<int>(s * std::clamp(freq[p], 50.0, 300.0) - s * 50.0), 0, 127);
            }
            // Per cell the frame carries a band flag bit, then a 6-bit amplitude and a 7-bit
            // frequency for each point, then a transient bit.
            EXPECT_EQ(bits.Read(1), 1) << "band flag";
            for (int p = 0; p < 2; ++p) {
                sent.amplitudes[p] = bits.Read(6);
                sent.frequencies[p] = bits.Read(7);
            }
            EXPECT_EQ(bits.Read(1), 0) << "no transient";
            EXPECT_TRUE(sent == rendered) << "column " << column << ": sent amplitudes " << sent.amplitudes[0] << ", "
                                          << sent.amplitudes[1] << "; rendered " << rendered.amplitudes[0] << ", "
                                          << rendered.amplitudes[1];
            // Summing the sent amplitudes proves some frame carried a nonzero sample, so matching
            // all-zero codes alone cannot pass.
            sampled += sent.amplitudes[0] + sent.amplitudes[1];
        }
    }
    EXPECT_GT(sampled, 0) << "the material reached the frames";
}

// A host program loads the plug-in, initialises it and lets it go without ProviderClean, by
// unloading it or by ending: nothing crashes, and unloading takes the SDK library along.
TEST_F(SimulatedSdk, LettingGoWithoutCleanCrashesNothingAndUnloadsTheSdk)
{
    // At exit the libraries end in an order of the system's choosing and nothing is freed for
    // long: the leak checker has nothing to say there.
    const MvSimTest::ScopedEnvironment noLeakCheck("ASAN_OPTIONS", "detect_leaks=0");
    for (const char* mode : {"unload", "exit"}) {
        // The host program runs once per mode with the plug-in's path; it must start, finish
        // within its time limit and exit with 0, and its output is shown on failure.
        const MvSimTest::ProgramRun run = MvSimTest::RunProgram(PROVIDER_UNLOAD_HOST, {mode, PROVIDER_LIBRARY_PATH});
        ASSERT_TRUE(run.started) << PROVIDER_UNLOAD_HOST;
        EXPECT_FALSE(run.timedOut) << mode;
        EXPECT_EQ(run.exitCode, 0) << mode << "\n" << run.output;
    }
}

} // namespace
