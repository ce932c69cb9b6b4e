// Vornel.exe as its users meet it under Wine: started with standard input on a pipe, the simulated
// SDK found through the registry, commands sent through the ring by the ring producer, profiles
// in a temporary ../HapticFolders/, the devices' frames read back from the SDK's capture file.
#include "BackendProcess.h"
#include "CaptureDecoder.h"
#include "TestFolders.h"
#include "service/ProfileTexts.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

// Output texts are compared character for character, including the spaces before the newlines.
const std::string kBanner = "Welcome to the Iridel Tactra haptic backend version 1.1.0.3\n\n";
const std::string kEngineUp = "Haptic engine framerate in now 30ms \n\nHaptic engine up. Kill this program to stop \n";
const std::string kMenuPrompt = " Please enter a command id : \n";
// Both keys lose their InstallDir value before and after each test; InstallSdk writes only the
// first.
const wchar_t* const kRegistryKeys[] = {L"SOFTWARE\\Morvane\\Pellora", L"SOFTWARE\\Pellora\\Morvane"};

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end()); // the paths here are ASCII
}

// Removes only the InstallDir value and leaves the keys. KEY_WOW64_32KEY selects the 32-bit
// registry view, the same view InstallSdk writes, and a key that does not open is skipped.
void RemoveInstallDirs()
{
    for (const wchar_t* key : kRegistryKeys) {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, &handle) == ERROR_SUCCESS) {
            RegDeleteValueW(handle, L"InstallDir");
            RegCloseKey(handle);
        }
    }
}

// Decoded captured frames per device, in capture order.
struct Capture {
    struct Frame {
        std::int64_t ms;
        bool sounding; // some amplitude or transient above zero
    };
    // Keyed by device id, so Sounding and any loop over devices go in id order; each vector keeps
    // capture order.
    std::map<std::string, std::vector<Frame>> devices;
    // Lines that fail to parse, name a device the decoder has no layout for, or fail to decode.
    std::size_t undecodable = 0;

    // Ids of the devices with any sounding frame in the whole capture, not only in their latest
    // frames.
    std::set<std::string> Sounding() const
    {
        std::set<std::string> ids;
        for (const auto& device : devices) {
            for (const Frame& frame : device.second) {
                if (frame.sounding)
                    ids.insert(device.first);
            }
        }
        return ids;
    }
};

class VornelEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared first, so a value left behind cannot let a backend find the SDK in a test that
        // starts it without one.
        RemoveInstallDirs();
        fs::create_directories(temp_.Path() / "work");
        fs::create_directories(temp_.Path() / "HapticFolders");
    }

    void TearDown() override
    {
        for (auto& process : processes_)
            process.reset(); // ended by id before the folders go
        RemoveInstallDirs();
    }

    // The simulated SDK's install folder as the registry value the loader reads first.
    void InstallSdk()
    {
        HKEY handle = nullptr;
        // An ASSERT in this void helper returns only from InstallSdk; the failure is recorded but
        // the test goes on.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRegistryKeys[0], 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY,
                                  nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        // make_preferred gives backslash separators, and the data size counts the terminating NUL
        // that REG_SZ data carries.
        const std::wstring folder = fs::path(VORNEL_SIMULATED_SDK_DIR).make_preferred().wstring();
        RegSetValueExW(handle, L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                       static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }

    BackendProcess& StartBackend()
    {
        BackendProcess::Options options;
        options.exe = BinaryFolder() / L"Vornel.exe";
        options.workingFolder = temp_.Path() / "work";
        options.environment = {{L"VORNEL_MVPELLORA_CAPTURE", CapturePath().wstring()},
                               {L"VORNEL_MVPELLORA_DEVICES", L""}};
        // The unique_ptr keeps each process at a fixed address, so the returned reference stays
        // valid as processes_ grows.
        processes_.push_back(std::make_unique<BackendProcess>(options));
        BackendProcess& backend = *processes_.back();
        EXPECT_TRUE(backend.Started());
        return backend;
    }

    // A backend with the simulated SDK, at its menu.
    BackendProcess& StartWithSdk()
    {
        InstallSdk();
        BackendProcess& backend = StartBackend();
        Expect(backend, kMenuPrompt);
        return backend;
    }

    // Waits for text in the backend's output, failing with the transcript when it does not come.
    std::size_t Expect(const BackendProcess& backend, const std::string& text, std::size_t from = 0)
    {
        // Returns the offset just past the match, or from unchanged on failure. Chained calls
        // therefore check order: each search starts where the previous match ended.
        const std::size_t at = backend.WaitFor(text, 60s, from);
        EXPECT_NE(at, std::string::npos) << "missing: " << text << "\ntranscript:\n" << backend.Transcript();
        return at == std::string::npos ? from : at + text.size();
    }

    // Sends texts through the ring.
    void Send(const std::wstring& arguments)
    {
        // The producer must exit with 0; the given arguments follow a fixed --wait option.
        EXPECT_EQ(RunToEnd(BinaryFolder() / L"RingProducer.exe", L"--wait 30000 " + arguments, 60s), 0u) << Narrow(arguments);
    }

    void Quit(BackendProcess& backend)
    {
        // Menu choice 3 ends the backend, and exit code 0 is required.
        ASSERT_TRUE(backend.Send("3\n"));
        EXPECT_EQ(backend.WaitExit(60s), 0u) << backend.Transcript();
    }

    fs::path CapturePath() const { return temp_.Path() / "frames.txt"; }
    fs::path ProfileFolder(const std::string& game) const { return temp_.Path() / "HapticFolders" / game; }

    Capture ReadCapture() const
    {
        // Built once, from the default device set, and shared by every call.
        static const MvSim::CaptureDecoder decoder(MvSim::DefaultDeviceSet());
        Capture capture;
        std::ifstream file(CapturePath());
        std::string line;
        while (std::getline(file, line)) {
            const std::optional<MvSim::CapturedFrame> frame = MvSim::ParseCaptureLine(line);
            // A failed parse or an unknown device leaves layout null, so Decode is skipped and the
            // line counts as undecodable.
            const std::vector<MvSim::ActuatorLayout>* layout = frame ? decoder.Layout(frame->deviceId) : nullptr;
            std::string error;
            const std::optional<MvSim::DecodedFrame> decoded =
                layout ? MvSim::CaptureDecoder::Decode(*layout, frame->bytes, error) : std::nullopt;
            if (!decoded) {
                ++capture.undecodable;
                continue;
            }
            // The decoded frame's Sounds() decides the sounding flag.
            capture.devices[frame->deviceId].push_back({frame->ms, decoded->Sounds()});
        }
        return capture;
    }

    // Frames are read back while the backend runs: poll for what must come instead of sleeping a
    // fixed time, so a loaded machine only makes the test slower.
    template <typename Condition>
    bool Eventually(Condition condition, std::chrono::milliseconds timeout = 60s) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        // The condition is checked before the deadline, so a condition that already holds succeeds
        // even after a long stall; polling is every 50 ms.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Sleep(50);
        }
        return true;
    }

    // Declared before processes_, so it is destroyed after the processes have ended.
    TempFolder temp_{"vornel-e2e"};
    std::vector<std::unique_ptr<BackendProcess>> processes_;
};

TEST_F(VornelEndToEnd, StartsWithoutTheSdkAndKeepsItsMenu)
{
    BackendProcess& backend = StartBackend();
    // Without the registry value, the loader reports the missing DLL beside the executable, and
    // the menu still comes up.
    Expect(backend, "Error : No provider/Device found ! \n");
    const std::string hostFolder = Narrow(BinaryFolder().wstring());
    // The executable's folder, narrowed, so the expected path carries the same backslashes; the
    // messages run together with no newline between them.
    const std::string startUp = kBanner + "IsFileExist: DLL '" + hostFolder + "\\MvPellora.dll' doesn't exist.\n"
        + "ERROR : Failed to get MvPellora"
        + "Error : Morvane SDK not found/device not found. Press any touch to stop " + kEngineUp
        + "Error : No provider/Device found ! \n";
    EXPECT_EQ(backend.Transcript().substr(0, startUp.size()), startUp);
    Expect(backend, "Creating File Object...\n");
    Expect(backend, kMenuPrompt);
    Quit(backend);
}

TEST_F(VornelEndToEnd, StartsWithTheSdkSendsFramesEvery30MsAndRunsOnce)
{
    BackendProcess& backend = StartWithSdk();
    const std::string startUp = kBanner + kEngineUp;
    EXPECT_EQ(backend.Transcript().substr(0, startUp.size()), startUp);
    EXPECT_EQ(backend.Transcript().find("Error"), std::string::npos) << backend.Transcript();

    // Started while the first one runs, it must exit with 0 and print nothing.
    BackendProcess& second = StartBackend();
    EXPECT_EQ(second.WaitExit(60s), 0u);
    EXPECT_EQ(second.Transcript(), "") << "a second instance says nothing";

    // Waiting for 40 vest frames gives the gap median below enough samples.
    ASSERT_TRUE(Eventually([&] {
        const Capture frames = ReadCapture();
        return frames.devices.count("vest") != 0 && frames.devices.at("vest").size() >= 40;
    }));
    const Capture capture = ReadCapture();
    EXPECT_EQ(capture.undecodable, 0u);
    EXPECT_EQ(capture.devices.size(), 8u) << "every default wearable gets frames";
    const std::vector<Capture::Frame>& vest = capture.devices.at("vest");
    ASSERT_GE(vest.size(), 20u);
    std::vector<std::int64_t> gaps;
    for (std::size_t i = 1; i < vest.size(); ++i)
        gaps.push_back(vest[i].ms - vest[i - 1].ms);
    // nth_element puts the median at index size/2; for example, 40 frames give 39 gaps, and index
    // 19 holds the 20th smallest.
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    const std::int64_t median = gaps[gaps.size() / 2];
    EXPECT_GE(median, 29);
    EXPECT_LE(median, 100) << "frames about every 30 ms (the figure itself is measured by the chain benchmark)";
    EXPECT_TRUE(capture.Sounding().empty()) << "nothing plays yet";

    Quit(backend);
    // The count taken on exit must match the count 300 ms later, which shows no frames were added
    // after the program ended.
    const auto frames = ReadCapture().devices.at("vest").size();
    Sleep(300);
    EXPECT_EQ(ReadCapture().devices.at("vest").size(), frames) << "no frame after the program ended";
}

TEST_F(VornelEndToEnd, RingCommandsLoadActivateAndPlayTheExampleProfile)
{
    BackendProcess& backend = StartWithSdk();
    // Menu choice 0 writes the example profile into the temporary HapticFolders.
    ASSERT_TRUE(backend.Send("0\n"));
    std::size_t at = Expect(backend, "Haptic folder example generated with success!\n");
    EXPECT_EQ(ReadFile(ProfileFolder("HapticFolderExample") / "haptic.config"), Vornel::kExampleConfig);
    EXPECT_EQ(ReadFile(ProfileFolder("HapticFolderExample") / "HapticEffectExample.haps"), Vornel::kExampleMaterial);

    // 48 slots of nothing to run, then three commands in one pulse, the index wrapping 49 to 0.
    std::wstring fillers = L"--batch";
    // On a fresh ring, the 48 fillers take slots 0 to 47, so the next batch writes slots 48, 49
    // and then 0.
    for (int i = 0; i < 48; ++i)
        fillers += L" stop;Nothing" + std::to_wstring(i);
    Send(fillers);
    // Waiting for the last filler keeps the second batch from being sent before the first has run.
    at = Expect(backend, "Command Received : \"stop;Nothing47\"\n", at);
    Send(L"--batch load;HapticFolderExample active;HapticFolderExample play;Command2");
    at = Expect(backend, "Command Received : \"load;HapticFolderExample\"\n", at);
    at = Expect(backend, "Loading new game haptic effects...\n\nfinding Hmath...\n\n", at);
    at = Expect(backend, "Command Received : \"active;HapticFolderExample\"\n", at);
    at = Expect(backend, "Command Received : \"play;Command2\"\n", at);

    // Command2: the example material on the right hand only, then silence once it has ended.
    // It sounds, then falls silent: the last ten frames of the glove carry nothing.
    const auto silentAgain = [&] {
        const Capture frames = ReadCapture();
        if (frames.Sounding().empty() || frames.devices.count("glove_right") == 0)
            return false;
        const std::vector<Capture::Frame>& glove = frames.devices.at("glove_right");
        return glove.size() >= 10
               && std::none_of(glove.end() - 10, glove.end(), [](const Capture::Frame& f) { return f.sounding; });
    };
    EXPECT_TRUE(Eventually(silentAgain)) << "silence after the material ends";
    Capture capture = ReadCapture();
    // Sounding covers the whole capture, so no other device sounded at any point.
    EXPECT_EQ(capture.Sounding(), std::set<std::string>{"glove_right"});

    // Command1: the whole body.
    Send(L"play;Command1");
    Expect(backend, "Command Received : \"play;Command1\"\n", at);
    // All 8 devices counted in the earlier test must sound.
    EXPECT_TRUE(Eventually([&] { return ReadCapture().Sounding().size() == 8u; }))
        << "every device sounds; sounding: " << ReadCapture().Sounding().size();
    Quit(backend);
}

TEST_F(VornelEndToEnd, RecordsCommandsGeneratesTheirProfileAndActivatesIt)
{
    BackendProcess& backend = StartWithSdk();
    // Menu choice 1 enters listen mode, which records commands without running them.
    ASSERT_TRUE(backend.Send("1\n"));
    std::size_t at = Expect(backend, "Listener process started recoding the incoming events.\n");
    // "caf\u00E9" reaches the backend as the byte 0xE9: no profile entry could be played by it again.
    Send(L"--batch load;Recorded play;Jump play;Shoot_ON stop;Shoot_OFF play;Hit_MERGE play;Jump play;caf\u00E9");
    // The inner Expect finds play;Hit_MERGE first, and the outer one searches after it, so it
    // matches the second play;Jump, not the first.
    at = Expect(backend, "Command Received : \"play;Jump\"\n", Expect(backend, "\"play;Hit_MERGE\"\n", at));
    at = Expect(backend, "Command Received : \"play;caf\xE9\"\n", at);

    // Menu choice 2 ends recording, reports the non-ASCII id it cannot use and then offers the
    // recorded game names.
    ASSERT_TRUE(backend.Send("2\n"));
    at = Expect(backend, "No entry for the \"caf\xE9\" command: only ASCII command ids can be played from a profile.\n",
                at);
    at = Expect(backend, "1 game names recorded. Please choose the one you want by entering the corresponding number:\n"
                         "0 - Recorded\n1 - Enter a custom name instead\n", at);
    ASSERT_TRUE(backend.Send("0\n"));
    at = Expect(backend, "Do you want to activate Recorded configuration?\n0 - yes\n1 - no\n", at);
    // Nothing was loaded before activation: "Loading new game" must not appear anywhere in the
    // transcript so far.
    EXPECT_EQ(backend.Transcript().find("Loading new game"), std::string::npos) << "listen mode executes nothing";
    ASSERT_TRUE(backend.Send("0\n"));
    at = Expect(backend, "Configuration up!\n", Expect(backend, "Loading new game haptic effects...\n", at));

    const std::string golden = ReadFile(std::string(VORNEL_PROGRAM_FIXTURES) + "/generated/recorded_jump_shoot_hit.config");
    // The fixture is read in binary with bare newlines, so AsTextFile adds the carriage returns
    // that the generated text file holds on Windows.
    EXPECT_EQ(ReadFile(ProfileFolder("Recorded") / "haptic.config"), AsTextFile(golden));
    for (const char* name : {"Jump.haps", "Shoot_ON.haps", "Hit_MERGE.haps"})
        EXPECT_EQ(ReadFile(ProfileFolder("Recorded") / name), Vornel::kExampleMaterial) << name;
    // Only ids sent with play get a material file: Shoot_OFF came with stop, and the non-ASCII id
    // is skipped.
    EXPECT_FALSE(fs::exists(ProfileFolder("Recorded") / "Shoot_OFF.haps"));
    EXPECT_FALSE(fs::exists(ProfileFolder("Recorded") / L"caf\u00E9.haps"));

    // Listen mode is over: the activated profile plays, on the whole body.
    Send(L"play;Jump");
    Expect(backend, "Command Received : \"play;Jump\"\n", at);
    EXPECT_TRUE(Eventually([&] { return ReadCapture().Sounding().size() == 8u; }))
        << "every device sounds; sounding: " << ReadCapture().Sounding().size();
    Quit(backend);
}

TEST_F(VornelEndToEnd, EndOfInputKeepsServingTheRingUntilTheTerminatorEndsIt)
{
    BackendProcess& backend = StartBackend();
    Expect(backend, kMenuPrompt);
    // Closing the pipe gives the menu end of input, while the ring must still be served.
    backend.CloseInput();
    std::size_t at = Expect(backend, "Standard input closed: the pilot menu stops reading; the backend keeps running "
                                     "until it is ended.\n");
    Send(L"play;StillServed");
    Expect(backend, "Command Received : \"play;StillServed\"\n", at);
    // After 200 ms the process must still report STILL_ACTIVE.
    EXPECT_EQ(backend.WaitExit(200ms), static_cast<DWORD>(STILL_ACTIVE));

    // Only the separate terminator program ends the backend.
    EXPECT_EQ(RunToEnd(BinaryFolder() / L"VornelKiller.exe", L"", 60s), 0u);
    EXPECT_NE(backend.WaitExit(30s), static_cast<DWORD>(STILL_ACTIVE)) << "the terminator ended the backend";
}

} // namespace
