// The simulated SDK as its users meet it: the built library loaded by path, its entry points and
// root object called as a provider calls them, its control exports as tests call them.
#include "SdkTestSupport.h"
#include "SimulatedSdkControl.h"

#include "providers/morvane/sdk/MvPellora.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using namespace MvSimTest;
using Ids = std::vector<std::string>;

// Ids keep the list's order, and the tests compare that order exactly.
Ids IdsOf(const SdkDeviceList& devices)
{
    Ids ids;
    for (const auto& d : devices)
        ids.push_back(d->GetId());
    return ids;
}

// Records every report with the thread it came on; `react` runs inside the callback first.
class RecordingCallback : public MvCallback {
public:
    // One report: arrival or removal, the ids in the order given, and the thread that called,
    // which tells caller-thread reports from SDK-thread ones.
    struct Event {
        bool arrived;
        Ids ids;
        std::thread::id thread;
    };

    HRESULT OnDevicesArrived(const SdkDeviceList& devices) override { return Record(true, devices); }
    HRESULT OnDevicesRemoved(const SdkDeviceList& devices) override { return Record(false, devices); }

    // Returns a copy taken under the mutex, so a test can read while the SDK thread is still
    // reporting.
    std::vector<Event> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::size_t Count() { return Events().size(); }

    // Record calls it before taking the lock, so it may call back into the SDK; tests set it
    // before RegisterCallback, as Record reads it without the lock from whichever thread reports.
    std::function<void(bool arrived, const SdkDeviceList&)> react;

private:
    // Every report is answered S_OK; the call log shows that answer, as in "OnDevicesArrived
    // late,alsoLate -> 0x00000000".
    HRESULT Record(bool arrived, const SdkDeviceList& devices)
    {
        if (react)
            react(arrived, devices);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back({arrived, IdsOf(devices), std::this_thread::get_id()});
        return S_OK;
    }

    std::mutex m_mutex;
    std::vector<Event> m_events;
};

class SimulatedSdk : public ::testing::Test {
protected:
    // Each test loads the built library afresh, resolves GetMvPellora and SetDLLPath, then the
    // control exports; a failed ASSERT in SetUp skips the test body.
    void SetUp() override
    {
        const std::string path = MVSIM_DEFAULT_FOLDER "/Debug/x64/" MVSIM_LIBRARY_FILE;
        m_library = std::make_unique<Library>(path);
        ASSERT_TRUE(m_library->Loaded()) << path;
        m_getMvPellora = m_library->Get<GetMvPelloraFunction>("GetMvPellora");
        m_setDllPath = m_library->Get<SetDLLPathFunction>("SetDLLPath");
        ASSERT_TRUE(m_getMvPellora && m_setDllPath);
        std::string error;
        // Resolve finds the control exports in the loaded library and fills error with what it
        // could not find.
        ASSERT_TRUE(m_control.Resolve(&error)) << error;
    }

    void TearDown() override
    {
        // By TearDown the test body's roots, devices and callbacks are gone, so unloading must
        // leave IsSdkLoaded false, showing nothing else holds the library.
        m_library.reset();
        EXPECT_FALSE(IsSdkLoaded());
    }

    // EXPECT rather than ASSERT, so a failed GetMvPellora returns a null root and callers check it
    // where they need one.
    std::unique_ptr<MvPellora> Open()
    {
        std::unique_ptr<MvPellora> root;
        EXPECT_EQ(m_getMvPellora(&root), S_OK);
        return root;
    }

    // GetDevices must answer S_OK here; the ids come back in the SDK's order.
    Ids Listed(MvPellora& root)
    {
        SdkDeviceList devices;
        EXPECT_EQ(root.GetDevices(devices), S_OK);
        return IdsOf(devices);
    }

    // Ignores GetDevices' answer and returns null when the id is not listed; callers dereference
    // the result directly, so the id must be listed.
    static std::shared_ptr<SdkDevice> Find(MvPellora& root, const std::string& id)
    {
        SdkDeviceList devices;
        root.GetDevices(devices);
        for (auto& d : devices)
            if (d->GetId() == id)
                return d;
        return nullptr;
    }

    // No outside set unless a test names one.
    ScopedEnvironment m_devicesVariable{"VORNEL_MVPELLORA_DEVICES", ""};
    // The capture file, its size cap and the held-frame count are cleared as well, so each test
    // starts from the library's defaults unless it sets them itself.
    ScopedEnvironment m_captureVariable{"VORNEL_MVPELLORA_CAPTURE", ""};
    ScopedEnvironment m_captureSizeVariable{"VORNEL_MVPELLORA_CAPTURE_MAX_BYTES", ""};
    ScopedEnvironment m_framesHeldVariable{"VORNEL_MVPELLORA_FRAMES_HELD", ""};
    std::unique_ptr<Library> m_library;
    GetMvPelloraFunction m_getMvPellora = nullptr;
    SetDLLPathFunction m_setDllPath = nullptr;
    MvSimControl m_control;
};

TEST_F(SimulatedSdk, DefaultDevicesAreTheBenchWearables)
{
    auto root = Open();
    ASSERT_TRUE(root);
    EXPECT_EQ(Listed(*root), (Ids{"glove_left", "glove_right", "headband", "shoe_left", "shoe_right", "sleeve_left",
                                  "sleeve_right", "vest"}));
    auto vest = Find(*root, "vest");
    auto haptic = vest->GetHapticDevice();
    // GetHapticDevice hands back the same object on each call.
    EXPECT_EQ(haptic, vest->GetHapticDevice());
    std::string description;
    EXPECT_EQ(haptic->GetMetaData(description), S_OK);
    // The vest's description must equal the bench file with its trailing line breaks removed.
    std::string file = ReadTextFile(std::string(VORNEL_BENCH_DEVICES) + "/vest.json");
    while (!file.empty() && (file.back() == '\n' || file.back() == '\r'))
        file.pop_back();
    EXPECT_EQ(description, file);
    EXPECT_EQ(haptic->Start(), S_OK);
    EXPECT_EQ(haptic->Stop(), S_OK);
    // GetDevices appears twice because Listed and Find each call it; GetHapticDevice, Start and
    // Stop leave no entry, and GetMetaData is logged with the device id.
    EXPECT_EQ(m_control.CallLog(), "GetMvPellora\nGetDevices\nGetDevices\nGetMetaData vest\n");
}

TEST_F(SimulatedSdk, DeviceSetComesFromDeclarationEnvironmentFolderOrDefault)
{
    // Precedence, highest first: a set given to MvSimDeclareDevices, the file named by
    // VORNEL_MVPELLORA_DEVICES, SimulatedDevices.json in the folder given to SetDLLPath, the
    // default eight; each Open makes a new root that picks the set anew.
    TempFolder folder("sets");
    const auto set = [](const char* id) {
        return std::string(R"({"devices": [{"id": ")") + id + R"(", "builtin": "headband"}]})";
    };
    WriteTextFile(folder.Path() + "/env.json", set("env"));
    WriteTextFile(folder.Path() + "/SimulatedDevices.json", set("folder"));
    WriteTextFile(folder.Path() + "/broken.json", "{\"devices\": [");

    // Before SetDLLPath the folder's file is not looked at, so the default eight are listed.
    EXPECT_EQ(Listed(*Open()).size(), 8u);
    m_setDllPath(folder.Path());
    EXPECT_EQ(m_control.DllPath(), folder.Path());
    EXPECT_EQ(Listed(*Open()), Ids{"folder"});
    {
        ScopedEnvironment named("VORNEL_MVPELLORA_DEVICES", folder.Path() + "/env.json");
        EXPECT_EQ(Listed(*Open()), Ids{"env"});
        ASSERT_EQ(m_control.MvSimDeclareDevices(set("declared").c_str()), 0);
        EXPECT_EQ(Listed(*Open()), Ids{"declared"});
        // "{}" has no devices list and a null text is no document; both are refused with -1 and
        // the declaration before them stays.
        EXPECT_EQ(m_control.MvSimDeclareDevices("{}"), -1);
        EXPECT_EQ(m_control.MvSimDeclareDevices(nullptr), -1);
        EXPECT_EQ(Listed(*Open()), Ids{"declared"}) << "a refused declaration changes nothing";
        // Reset drops the declaration, so the file named in the environment is in force again.
        m_control.MvSimReset();
        EXPECT_EQ(Listed(*Open()), Ids{"env"});
    }

    // A set that is named but unreadable fails the root instead of playing another set.
    for (const std::string name : {"/missing.json", "/broken.json"}) {
        ScopedEnvironment named("VORNEL_MVPELLORA_DEVICES", folder.Path() + name);
        std::unique_ptr<MvPellora> root;
        // A named but missing or broken file makes GetMvPellora answer E_FAIL, leave the root null
        // and keep no root alive.
        EXPECT_EQ(m_getMvPellora(&root), E_FAIL) << name;
        EXPECT_FALSE(root);
        EXPECT_EQ(m_control.MvSimLiveRoots(), 0);
    }
    // A null out pointer is refused with E_FAIL.
    EXPECT_EQ(m_getMvPellora(nullptr), E_FAIL);
}

TEST_F(SimulatedSdk, ScriptedAnswersAndEveryFrameCaptured)
{
    TempFolder folder("capture");
    const std::string capturePath = folder.Path() + "/frames.txt";
    ScopedEnvironment capture("VORNEL_MVPELLORA_CAPTURE", capturePath);
    // Four headband devices, each scripted to answer differently: normally, failing GetMetaData,
    // refusing SendFrame with a given HRESULT, and throwing from SendFrame.
    ASSERT_EQ(m_control.MvSimDeclareDevices(R"({"devices": [
        {"id": "ok", "builtin": "headband"},
        {"id": "mute", "builtin": "headband", "metaDataResult": "E_FAIL"},
        {"id": "refuser", "builtin": "headband", "sendFrameResult": "0x80070005"},
        {"id": "thrower", "builtin": "headband", "sendFrameThrows": true}]})"),
              0);
    auto root = Open();
    const auto device = [&](const char* id) { return Find(*root, id)->GetHapticDevice(); };

    // A failing GetMetaData must leave the caller's string untouched.
    std::string description = "untouched";
    EXPECT_EQ(device("mute")->GetMetaData(description), E_FAIL);
    EXPECT_EQ(description, "untouched");
    EXPECT_EQ(device("ok")->GetMetaData(description), S_OK);
    EXPECT_EQ(description.substr(0, 27), R"({"DeviceName": "headband", )");

    EXPECT_EQ(device("ok")->SendFrame({0x01, 0xAB}), S_OK);
    EXPECT_EQ(static_cast<std::uint32_t>(device("refuser")->SendFrame({0x02})), 0x80070005u);
    EXPECT_THROW(device("thrower")->SendFrame({0x03}), std::runtime_error);
    // The answer of a listed device can be changed at run time; an id that names no device gives
    // -1.
    EXPECT_EQ(m_control.MvSimSetSendFrame("ok", E_FAIL, 0), 0);
    EXPECT_EQ(device("ok")->SendFrame({}), E_FAIL);
    EXPECT_EQ(m_control.MvSimSetSendFrame("nobody", E_FAIL, 0), -1);

    // Every SendFrame call is captured with its result, the thrown one and the empty frame
    // included; the control calls add none.
    const std::vector<MvSimControl::Frame> frames = m_control.Frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].deviceId, "ok");
    EXPECT_EQ(frames[0].bytes, (std::vector<std::uint8_t>{0x01, 0xAB}));
    EXPECT_EQ(frames[1].result, static_cast<std::int32_t>(0x80070005u));
    EXPECT_TRUE(frames[2].threw);
    EXPECT_EQ(frames[3].result, E_FAIL);
    EXPECT_TRUE(frames[3].bytes.empty());
    // Millisecond stamps do not go down from frame to frame.
    EXPECT_LE(frames[0].ms, frames[3].ms);

    // The file has been flushed line by line.
    const std::string expected = std::to_string(frames[0].ms) + "\tok\t0x00000000\t01AB\n" +
                                 std::to_string(frames[1].ms) + "\trefuser\t0x80070005\t02\n" +
                                 std::to_string(frames[2].ms) + "\tthrower\tthrow\t03\n" +
                                 std::to_string(frames[3].ms) + "\tok\t0x80004005\t\n";
    // Each line is ms, id, the result as eight hex digits or "throw", and the bytes as uppercase
    // hex, tab-separated.
    EXPECT_EQ(ReadTextFile(capturePath), expected);

    MvSimFrameInfo info{};
    // Index 4 is past the four frames and a null info is refused, both with -1; with a one-byte
    // buffer one byte is copied and the full size, 2, returned.
    EXPECT_EQ(m_control.MvSimCapturedFrame(4, &info, nullptr, 0), -1);
    EXPECT_EQ(m_control.MvSimCapturedFrame(0, nullptr, nullptr, 0), -1);
    std::uint8_t first = 0;
    EXPECT_EQ(m_control.MvSimCapturedFrame(0, &info, &first, 1), 2) << "the size, even when cut";
    EXPECT_EQ(first, 0x01);
    // Clearing empties the frames held in memory but leaves the file as it was.
    EXPECT_EQ(m_control.MvSimClearCapture(), 0);
    EXPECT_EQ(m_control.MvSimCapturedFrames(), 0);
    EXPECT_EQ(ReadTextFile(capturePath), expected);

    // A failing device query leaves the caller's list alone.
    EXPECT_EQ(m_control.MvSimSetGetDevicesResult(E_FAIL), 0);
    // A list of one null entry: the failing GetDevices must neither resize nor fill it.
    SdkDeviceList list(1);
    EXPECT_EQ(root->GetDevices(list), E_FAIL);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0]);
}

TEST_F(SimulatedSdk, FramesHeldInMemoryAreASettingTheFileGetsEveryFrame)
{
    TempFolder folder("held");
    const std::string capturePath = folder.Path() + "/frames.txt";
    ScopedEnvironment capture("VORNEL_MVPELLORA_CAPTURE", capturePath);
    const std::string set = R"({"devices": [{"id": "ok", "builtin": "headband"}]})";
    struct Case {
        const char* setting;
        std::size_t held; // of five frames sent
    };
    // Anything but a whole number up to the most held (65536) keeps the most.
    const Case cases[] = {{"2", 2}, {"0", 0}, {"65536", 5}, {"", 5}, {"65537", 5}, {"-1", 5}, {"2x", 5}, {" 2", 5},
                          {"99999999999999999999999", 5}};
    // The file is never cleared between cases and MvSimReset does not empty it, so the expected
    // line count grows by five per case.
    std::size_t lines = 0;
    for (const Case& c : cases) {
        ScopedEnvironment held("VORNEL_MVPELLORA_FRAMES_HELD", c.setting);
        // Reset and a fresh declaration before each Open, so the held-frame setting is read when
        // the new root is made.
        m_control.MvSimReset();
        ASSERT_EQ(m_control.MvSimDeclareDevices(set.c_str()), 0);
        auto root = Open();
        ASSERT_TRUE(root) << c.setting;
        // Frames carry bytes 0 to 4, so when any are held the newest is {4}.
        for (std::uint8_t i = 0; i < 5; ++i)
            EXPECT_EQ(Find(*root, "ok")->GetHapticDevice()->SendFrame({i}), S_OK);
        const std::vector<MvSimControl::Frame> frames = m_control.Frames();
        ASSERT_EQ(frames.size(), c.held) << c.setting;
        if (!frames.empty()) {
            EXPECT_EQ(frames.back().bytes, std::vector<std::uint8_t>{4}) << "the most recent are kept";
        }
        lines += 5;
        const std::string file = ReadTextFile(capturePath);
        EXPECT_EQ(static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n')), lines) << c.setting;
    }

    // Lowered while frames are held: the oldest go at the next root.
    m_control.MvSimReset();
    ASSERT_EQ(m_control.MvSimDeclareDevices(set.c_str()), 0);
    auto root = Open();
    for (std::uint8_t i = 0; i < 5; ++i)
        Find(*root, "ok")->GetHapticDevice()->SendFrame({i});
    // The lowered setting takes effect only at the next Open, which keeps just the newest frame,
    // byte 4.
    ScopedEnvironment held("VORNEL_MVPELLORA_FRAMES_HELD", "1");
    root = Open();
    const std::vector<MvSimControl::Frame> frames = m_control.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes, std::vector<std::uint8_t>{4});
}

TEST_F(SimulatedSdk, CaptureFileMovesAsideAtItsSizeKeepingOnePrevious)
{
    TempFolder folder("rotate");
    const std::string current = folder.Path() + "/frames.txt";
    const std::string previous = current + ".1";
    // 41 bytes from an earlier run, so the 64-byte cap is passed by the first new line.
    const std::string earlier = std::string(40, 'x') + "\n"; // an earlier run's capture
    WriteTextFile(current, earlier);
    WriteTextFile(previous, "older than that\n");
    ScopedEnvironment capture("VORNEL_MVPELLORA_CAPTURE", current);
    ScopedEnvironment size("VORNEL_MVPELLORA_CAPTURE_MAX_BYTES", "64");
    ASSERT_EQ(m_control.MvSimDeclareDevices(R"({"devices": [{"id": "ok", "builtin": "headband"}]})"), 0);
    auto root = Open();
    const auto device = Find(*root, "ok")->GetHapticDevice();

    // Lines of about 30 bytes: two to a file. The two files always end the whole stream.
    std::string stream = earlier;
    for (std::uint8_t i = 0; i < 12; ++i) {
        // Multiplying by 0x11 gives bytes whose hex is one digit twice, 0x00, 0x11 up to 0xBB for
        // i = 11, so each line's data is "0123456789AB"[i] eight times: i = 2 gives 0x22 and
        // "22222222".
        const std::uint8_t b = static_cast<std::uint8_t>(i * 0x11);
        ASSERT_EQ(device->SendFrame({b, b, b, b}), S_OK);
        const MvSimControl::Frame frame = m_control.Frames().back();
        const std::string line = std::to_string(frame.ms) + "\tok\t0x00000000\t" + std::string(8, "0123456789AB"[i]) + "\n";
        stream += line;
        const std::string now = ReadTextFile(current);
        const std::string before = ReadTextFile(previous);
        // After each frame both files stay within 64 bytes, the newest line ends the current file,
        // and previous followed by current is a tail of the whole stream: no line is lost or
        // reordered, only pushed out past the one previous file.
        EXPECT_LE(now.size(), 64u) << int(i);
        EXPECT_LE(before.size(), 64u) << int(i);
        ASSERT_GE(now.size(), line.size());
        EXPECT_EQ(now.substr(now.size() - line.size()), line) << int(i);
        const std::string both = before + now;
        ASSERT_LE(both.size(), stream.size());
        EXPECT_EQ(stream.compare(stream.size() - both.size(), both.size(), both), 0) << int(i) << ": " << both;
    }
    // After twelve frames the earlier run's line and the old previous file have both been pushed
    // out.
    EXPECT_EQ((ReadTextFile(previous) + ReadTextFile(current)).find(earlier), std::string::npos);
    EXPECT_EQ(ReadTextFile(previous).find("older"), std::string::npos);
    EXPECT_EQ(m_control.Frames().size(), 12u) << "frames in memory do not rotate";

    // A line longer than the size is still written, alone in a file of its own.
    ASSERT_EQ(device->SendFrame(std::vector<std::uint8_t>(40, 0xEE)), S_OK);
    const std::string alone = ReadTextFile(current);
    EXPECT_EQ(std::count(alone.begin(), alone.end(), '\n'), 1) << alone;
    EXPECT_NE(alone.find(std::string(80, 'E')), std::string::npos);
    ASSERT_EQ(device->SendFrame({1}), S_OK);
    EXPECT_EQ(ReadTextFile(previous), alone);
}

TEST_F(SimulatedSdk, TimedChangesComeOnTheSdkThreadCountedFromRegistration)
{
    ASSERT_EQ(m_control.MvSimDeclareDevices(R"({"devices": [
        {"id": "late", "builtin": "headband", "arriveAfterMs": 300},
        {"id": "brief", "builtin": "headband", "leaveAfterMs": 350},
        {"id": "alsoLate", "builtin": "headband", "arriveAfterMs": 300}]})"),
              0);
    auto root = Open();
    // late and alsoLate have arriveAfterMs, so they start absent and only brief is listed.
    EXPECT_EQ(Listed(*root), Ids{"brief"});
    // Had the times counted from the root's making, both changes would be due at registration.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    auto callback = std::make_shared<RecordingCallback>();
    const auto registered = std::chrono::steady_clock::now();
    // Time of the first report since registration; compare_exchange stores only the first, as -1
    // is replaced once.
    std::atomic<long long> firstAfterMs{-1};
    callback->react = [&](bool, const SdkDeviceList&) {
        long long none = -1;
        firstAfterMs.compare_exchange_strong(
            none, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - registered)
                      .count());
    };
    EXPECT_EQ(root->RegisterCallback(callback), S_OK);
    // Two reports are awaited: one arrival naming both late devices, then brief's removal.
    ASSERT_TRUE(WaitUntil([&] { return callback->Count() == 2; }));

    const auto events = callback->Events();
    // At least 290 ms after registration, though 350 ms had passed since the root was made; 290
    // leaves slack for timer rounding.
    EXPECT_GE(firstAfterMs.load(), 290);
    EXPECT_TRUE(events[0].arrived);
    EXPECT_EQ(events[0].ids, (Ids{"late", "alsoLate"})) << "changes due together come in one list";
    EXPECT_FALSE(events[1].arrived);
    EXPECT_EQ(events[1].ids, Ids{"brief"});
    // Both reports come on one thread that is not the test's.
    EXPECT_NE(events[0].thread, std::this_thread::get_id());
    EXPECT_EQ(events[0].thread, events[1].thread);
    EXPECT_EQ(Listed(*root), (Ids{"late", "alsoLate"}));
    EXPECT_NE(m_control.CallLog().find("OnDevicesArrived late,alsoLate -> 0x00000000\n"), std::string::npos);
}

TEST_F(SimulatedSdk, ChangesInsideRootCallsComeOnTheCallersThread)
{
    ASSERT_EQ(m_control.MvSimDeclareDevices(R"({"devices": [
        {"id": "early", "builtin": "headband", "arriveDuring": "RegisterCallback"},
        {"id": "gone", "builtin": "headband", "leaveDuring": "GetDevices"},
        {"id": "stay", "builtin": "headband"}]})"),
              0);
    auto root = Open();
    auto callback = std::make_shared<RecordingCallback>();
    // The callback calls straight back into the SDK, as a provider registering a device does.
    std::vector<std::string> descriptions;
    // On an arrival the callback reads the new device's description and calls a control export,
    // all from inside the report; descriptions shows the callback ran to its end.
    callback->react = [&](bool arrived, const SdkDeviceList& devices) {
        if (!arrived)
            return;
        std::string text;
        devices[0]->GetHapticDevice()->GetMetaData(text);
        descriptions.push_back(text);
        m_control.MvSimPresentDevices();
    };

    // early arrives during RegisterCallback, so its report comes on the caller's thread before
    // RegisterCallback returns.
    EXPECT_EQ(root->RegisterCallback(callback), S_OK);
    ASSERT_EQ(callback->Count(), 1u);
    EXPECT_EQ(callback->Events()[0].ids, Ids{"early"});
    EXPECT_EQ(callback->Events()[0].thread, std::this_thread::get_id());
    EXPECT_EQ(descriptions.size(), 1u);

    // gone leaves during this GetDevices; the removal is reported first, so the list returned
    // already lacks it.
    EXPECT_EQ(Listed(*root), (Ids{"early", "stay"})) << "the list is taken after the change";
    ASSERT_EQ(callback->Count(), 2u);
    EXPECT_FALSE(callback->Events()[1].arrived);
    EXPECT_EQ(callback->Events()[1].ids, Ids{"gone"});
    EXPECT_EQ(callback->Events()[1].thread, std::this_thread::get_id());

    EXPECT_EQ(Listed(*root), (Ids{"early", "stay"}));
    EXPECT_EQ(callback->Count(), 2u) << "such changes happen once";
    // A null callback is refused with E_FAIL.
    EXPECT_EQ(root->RegisterCallback(nullptr), E_FAIL);
}

TEST_F(SimulatedSdk, ControlMakesDevicesArriveAndLeaveWhereAsked)
{
    // Codes seen here: -3 with no live root, -4 for a report on the caller with no callback, -2
    // for a bad place (4) or a negative delay, -1 for an unknown or null id; MvSimAddDevice with
    // no root gives -2.
    EXPECT_EQ(m_control.MvSimArrive("vest", MvSimOnCaller, 0), -3) << "no root";
    EXPECT_EQ(m_control.MvSimAddDevice(R"({"id": "x", "builtin": "vest"})"), -2);
    EXPECT_EQ(m_control.MvSimSetGetDevicesResult(E_FAIL), -3);
    auto root = Open();
    EXPECT_EQ(m_control.MvSimArrive("vest", MvSimOnCaller, 0), -4) << "no callback";
    EXPECT_EQ(m_control.MvSimArrive("vest", 4, 0), -2);
    EXPECT_EQ(m_control.MvSimLeave("vest", MvSimOnSdkThread, -1), -2);
    EXPECT_EQ(m_control.MvSimLeave("jacket", MvSimOnSdkThread, 0), -1);
    EXPECT_EQ(m_control.MvSimLeave(nullptr, MvSimOnSdkThread, 0), -1);

    auto callback = std::make_shared<RecordingCallback>();
    ASSERT_EQ(root->RegisterCallback(callback), S_OK);
    const auto caller = std::this_thread::get_id();

    // Reported even when nothing changes: a provider must pass over a device it already has.
    EXPECT_EQ(m_control.MvSimArrive("headband", MvSimOnCaller, 0), 0);
    ASSERT_EQ(callback->Count(), 1u);
    EXPECT_EQ(callback->Events()[0].thread, caller);

    // The removal after 10 ms comes on another thread; vest is gone, leaving seven present.
    EXPECT_EQ(m_control.MvSimLeave("vest", MvSimOnSdkThread, 10), 0);
    ASSERT_TRUE(WaitUntil([&] { return callback->Count() == 2; }));
    EXPECT_NE(callback->Events()[1].thread, caller);
    EXPECT_EQ(m_control.MvSimPresentDevices(), 7);

    // Changes placed inside GetDevices or RegisterCallback wait for that call: nothing is reported
    // until the next GetDevices brings vest back to eight, and re-registering the same callback
    // answers S_OK and reports headband leaving.
    EXPECT_EQ(m_control.MvSimArrive("vest", MvSimInsideGetDevices, 0), 0);
    EXPECT_EQ(m_control.MvSimLeave("headband", MvSimInsideRegisterCallback, 0), 0);
    EXPECT_EQ(callback->Count(), 2u);
    EXPECT_EQ(Listed(*root).size(), 8u);
    ASSERT_EQ(callback->Count(), 3u);
    EXPECT_TRUE(callback->Events()[2].arrived);
    EXPECT_EQ(root->RegisterCallback(callback), S_OK);
    ASSERT_EQ(callback->Count(), 4u);
    EXPECT_EQ(callback->Events()[3].ids, Ids{"headband"});
    EXPECT_FALSE(callback->Events()[3].arrived);

    // An added device follows its own script, counted from now.
    EXPECT_EQ(m_control.MvSimAddDevice(R"({"id": "new", "builtin": "vest", "arriveAfterMs": 20})"), 0);
    // "arrive" is no known key, so the second add is refused with -1 and only one "new" device
    // exists.
    EXPECT_EQ(m_control.MvSimAddDevice(R"({"id": "new", "builtin": "vest", "arrive": 20})"), -1);
    ASSERT_TRUE(WaitUntil([&] { return callback->Count() == 5; }));
    EXPECT_EQ(callback->Events()[4].ids, Ids{"new"});
    const Ids listed = Listed(*root);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "new"), 1);
}

TEST_F(SimulatedSdk, ReleasedRootLetsGoOfTheCallbackAndCancelsPendingChanges)
{
    ASSERT_EQ(m_control.MvSimDeclareDevices(
                  R"({"devices": [{"id": "brief", "builtin": "headband", "leaveAfterMs": 200}]})"),
              0);
    // Static so the capture-free lambda given to MvSimOnRootDestroyed can still count.
    static std::atomic<int> destroyed{0};
    destroyed = 0;
    // The function passed is called each time a root is destroyed, with the pointer given here.
    m_control.MvSimOnRootDestroyed([](void*) { ++destroyed; }, nullptr);
    auto root = Open();
    auto callback = std::make_shared<RecordingCallback>();
    ASSERT_EQ(root->RegisterCallback(callback), S_OK);
    EXPECT_EQ(m_control.MvSimHoldsCallback(), 1);
    // Two owners: the test's pointer and the copy the root holds.
    EXPECT_EQ(callback.use_count(), 2);
    EXPECT_EQ(m_control.MvSimLiveRoots(), 1);

    // Releasing the root must call the hook once, give up the callback and cancel brief's leave at
    // 200 ms, so nothing is reported in the 300 ms wait.
    root.reset();
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(m_control.MvSimLiveRoots(), 0);
    EXPECT_EQ(m_control.MvSimHoldsCallback(), 0);
    EXPECT_EQ(callback.use_count(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(callback->Count(), 0u);
    const std::string log = m_control.CallLog();
    // The log ends with the root's destructor entry, the 11 characters "~MvPellora\n".
    EXPECT_EQ(log.substr(log.size() - 11), "~MvPellora\n");
}

// Each variant exports exactly its entry points, answers as built, and keeps the control exports.
TEST(SimulatedSdkVariants, EntryPointsAndAnswers)
{
    ScopedEnvironment noSet("VORNEL_MVPELLORA_DEVICES", "");
    // Per variant: whether GetAPIVersion is exported and what it answers, whether SetDLLPath and
    // GetMvPellora are exported, and what GetMvPellora answers.
    struct Case {
        const char* folder;
        bool version;
        std::uint32_t versionValue;
        bool setDllPath;
        bool get;
        HRESULT result;
    } cases[] = {
        {MVSIM_DEFAULT_FOLDER, true, 0x10001, true, true, S_OK},
        {"no-version", false, 0, true, true, S_OK},
        {"version-ffff", true, 0xFFFF, true, true, S_OK},
        {"version-10000", true, 0x10000, true, true, S_OK},
        {"version-minus1", true, 0xFFFFFFFFu, true, true, S_OK},
        {"no-setdllpath", true, 0x10001, false, true, S_OK},
        {"bare", false, 0, false, true, S_OK},
        {"get-sfalse", true, 0x10001, true, true, S_FALSE},
        {"get-efail", true, 0x10001, true, true, E_FAIL},
        {"no-get", true, 0x10001, true, false, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // The default build sits in its own folder; every other variant is a subfolder of the
        // variants folder.
        const std::string folder = c.folder == std::string(MVSIM_DEFAULT_FOLDER)
                                       ? std::string(MVSIM_DEFAULT_FOLDER)
                                       : std::string(MVSIM_VARIANTS_FOLDER) + "/" + c.folder;
        // A local per iteration, so each variant is unloaded before the next loads, and
        // IsSdkLoaded is false after the loop.
        Library library(folder + "/Debug/x64/" MVSIM_LIBRARY_FILE);
        ASSERT_TRUE(library.Loaded());
        const auto version = library.Get<GetAPIVersionFunction>("GetAPIVersion");
        ASSERT_EQ(version != nullptr, c.version);
        if (version) {
            EXPECT_EQ(static_cast<std::uint32_t>(version()), c.versionValue);
        }
        EXPECT_EQ(library.Entry("SetDLLPath") != nullptr, c.setDllPath);
        const auto get = library.Get<GetMvPelloraFunction>("GetMvPellora");
        ASSERT_EQ(get != nullptr, c.get);
        if (get) {
            // Every variant hands out its root, also the one that then reports failure.
            std::unique_ptr<MvPellora> root;
            EXPECT_EQ(get(&root), c.result);
            EXPECT_TRUE(root);
        }
        MvSimControl control;
        std::string error;
        // The control exports must resolve in every variant, whatever entry points it has.
        EXPECT_TRUE(control.Resolve(&error)) << error;
    }
    EXPECT_FALSE(IsSdkLoaded());
}

} // namespace
