// Vornel.exe under Wine against a producer gone wrong and against devices that come and go every
// few milliseconds: it must neither crash nor hang, every frame must fit its device, and valid
// commands must still work afterwards. Short by default; scripts/chain-soak.sh runs the long form
// through VORNEL_STORM_SLOTS, VORNEL_STORM_SEED and VORNEL_SOAK_SECONDS.
#include "BackendProcess.h"
#include "ChainCapture.h"
#include "ChainProfiles.h"
#include "ChainRing.h"
#include "RingStorm.h"
#include "TestFolders.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The transcript has its '\r' removed, so the prompt ends in a bare "\n"; Start waits for it
// before opening the ring.
const char* const kMenuPrompt = " Please enter a command id : \n";
// SetInstallDir writes InstallDir under the first key only and deletes it under the second.
const wchar_t* const kRegistryKeys[] = {L"SOFTWARE\\Morvane\\Pellora", L"SOFTWARE\\Pellora\\Morvane"};

// An unset or empty variable gives the fallback; text strtod cannot read gives 0.
double Setting(const char* name, double fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtod(text, nullptr) : fallback;
}

void SetInstallDir(const std::wstring* folder)
{
    for (const wchar_t* key : kRegistryKeys) {
        HKEY handle = nullptr;
        // KEY_WOW64_32KEY selects the 32-bit view of the registry. A key that cannot be created or
        // opened is skipped without failing the test.
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_32KEY, nullptr, &handle,
                            nullptr) != ERROR_SUCCESS)
            continue;
        // A null folder deletes InstallDir under both keys, as TearDown does. The written size
        // counts the terminating null: (size + 1) * 2 bytes.
        if (folder != nullptr && key == kRegistryKeys[0])
            RegSetValueExW(handle, L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder->c_str()),
                           static_cast<DWORD>((folder->size() + 1) * sizeof(wchar_t)));
        else
            RegDeleteValueW(handle, L"InstallDir");
        RegCloseKey(handle);
    }
}

class ChainRobustness : public ::testing::Test {
protected:
    void SetUp() override
    {
        // make_preferred turns the build's forward slashes into backslashes before the path goes
        // into the registry.
        const std::wstring sdk = fs::path(VORNEL_SIMULATED_SDK_DIR).make_preferred().wstring();
        SetInstallDir(&sdk);
        fs::create_directories(temp_.Path() / "work");
        Chain::WriteProfiles(temp_.Path() / "HapticFolders");
    }

    void TearDown() override
    {
        backend_.reset(); // ended by id before the folders go
        SetInstallDir(nullptr);
    }

    // Starts the backend with the given device set (the SDK's wearables when empty) and opens its ring.
    void Start(const fs::path& deviceSet = {})
    {
        BackendProcess::Options options;
        options.exe = BinaryFolder() / L"Vornel.exe";
        options.workingFolder = temp_.Path() / "work";
        // An empty value removes the variable from the child's environment. This drops the capture
        // clock, and with an empty device set it drops VORNEL_MVPELLORA_DEVICES as well.
        options.environment = {{L"VORNEL_MVPELLORA_CAPTURE", CapturePath().wstring()},
                               {L"VORNEL_MVPELLORA_CAPTURE_CLOCK", L""},
                               {L"VORNEL_MVPELLORA_DEVICES", deviceSet.wstring()}};
        backend_ = std::make_unique<BackendProcess>(options);
        // A failed ASSERT here leaves only Start, so each caller checks HasFatalFailure before
        // going on.
        ASSERT_TRUE(backend_->Started());
        ASSERT_NE(backend_->WaitFor(kMenuPrompt, 60s), std::string::npos) << backend_->Transcript();
        ASSERT_TRUE(ring_.Open(60s));
    }

    // Sends a marker until the listener prints it: after a storm the producer may stand anywhere
    // against the listener's read index, and only a marker seen proves the two agree again.
    void Resynchronise()
    {
        // Searching from the current end keeps an older echo from counting as proof.
        std::size_t from = backend_->Transcript().size();
        // Ten attempts of three seconds each, each with its own marker text.
        for (int attempt = 0; attempt < 10; ++attempt) {
            const std::string marker = "stop;resync" + std::to_string(attempt);
            ring_.Send(marker);
            if (backend_->WaitFor("Command Received : \"" + marker + "\"\n", 3s, from) != std::string::npos)
                return;
        }
        FAIL() << "the listener no longer reads valid commands";
    }

    // Valid commands still work: the bench profile loads, and command C00 sounds on the vest.
    void ExpectCommandsWork()
    {
        // A zero wait only polls: STILL_ACTIVE means the backend is still running.
        ASSERT_EQ(backend_->WaitExit(0ms), static_cast<DWORD>(STILL_ACTIVE)) << "the backend ended";
        Resynchronise();
        const std::string game = Chain::kBenchGame;
        std::size_t at = backend_->Transcript().size();
        for (const std::string& text : {"unload;" + game, "load;" + game, "active;" + game})
            ring_.Send(text);
        // Only the echo of the last of the three commands is awaited.
        at = backend_->WaitFor("Command Received : \"active;" + game + "\"\n", 30s, at);
        ASSERT_NE(at, std::string::npos);
        Sleep(300);
        // The capture's size before the play is the offset for ReadCapture, so frames written
        // before play;C00 cannot satisfy the check.
        const std::uintmax_t offset = fs::file_size(CapturePath());
        ring_.Send("play;C00");
        ASSERT_NE(backend_->WaitFor("Command Received : \"play;C00\"\n", 30s, at), std::string::npos);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        bool sounded = false;
        // The capture is read again from the same offset every 100 ms for up to 30 seconds.
        while (!sounded && std::chrono::steady_clock::now() < deadline) {
            Sleep(100);
            const Chain::Capture after = Chain::ReadCapture(CapturePath(), deviceSet_, offset);
            const auto vest = after.devices.find("vest");
            sounded = vest != after.devices.end()
                && std::any_of(vest->second.begin(), vest->second.end(),
                               [](const Chain::CaptureFrame& frame) { return frame.sounding; });
        }
        EXPECT_TRUE(sounded) << "play;C00 sounds on the vest; the transcript ends:\n" << TranscriptTail();
    }

    void ExpectCleanExit()
    {
        // The menu choice goes in on standard input; a hang shows as STILL_ACTIVE and fails the
        // EXPECT.
        ASSERT_TRUE(backend_->Send("3\n"));
        EXPECT_EQ(backend_->WaitExit(60s), 0u) << "the backend hung or failed on exit";
    }

    fs::path CapturePath() const { return temp_.Path() / "frames.txt"; }
    // The end of the backend's output (a storm's is long).
    std::string TranscriptTail() const
    {
        const std::string all = backend_->Transcript();
        // The last 3000 characters, or the whole transcript when it is shorter.
        return all.substr(all.size() > 3000 ? all.size() - 3000 : 0);
    }

    TempFolder temp_{"vornel-chain"};
    std::unique_ptr<BackendProcess> backend_;
    Chain::ChainRing ring_;
    // The hot-plug test replaces this set before reading the capture, so frames are decoded
    // against the layouts that backend ran with.
    MvSim::DeviceSet deviceSet_ = MvSim::DefaultDeviceSet();
};

TEST_F(ChainRobustness, RingStormLeavesTheBackendRunningAndCommandsWorking)
{
    // The defaults give the short form of the test; the soak script sets larger values through the
    // environment.
    const auto slots = static_cast<std::size_t>(Setting("VORNEL_STORM_SLOTS", 20000));
    const auto seed = static_cast<std::uint32_t>(Setting("VORNEL_STORM_SEED", 19));
    Start();
    ASSERT_FALSE(HasFatalFailure());
    // Only echoes printed after this length are counted as texts read during the storm.
    const std::size_t before = backend_->Transcript().size();
    const Chain::StormCounts counts =
        Chain::RingStorm(ring_.Ring(), slots, seed, {[&] { ring_.Pulse(); }, [] { Sleep(1); }, 25});
    Sleep(500);
    std::size_t received = 0;
    const std::string transcript = backend_->Transcript();
    // Stepping past each match's start keeps the same echo from being counted twice.
    for (std::size_t at = before; (at = transcript.find("Command Received : ", at)) != std::string::npos; ++at)
        ++received;
    std::printf("storm: %zu slots written, %zu pulses, %zu indices out of range, %zu bursts; %zu texts read\n",
                counts.slots, counts.pulses, counts.outOfRange, counts.bursts, received);
    SCOPED_TRACE("storm seed " + std::to_string(seed) + ", " + std::to_string(counts.slots) + " slots, "
                 + std::to_string(counts.outOfRange) + " indices out of range, " + std::to_string(counts.bursts)
                 + " bursts");
    // A storm without out-of-range indices or bursts would not have exercised the listener's
    // handling of them.
    EXPECT_GT(counts.outOfRange, 0u);
    EXPECT_GT(counts.bursts, 0u);
    ExpectCommandsWork();
    // This read has no offset, so every frame of the whole run must decode, not just those after
    // the play.
    const Chain::Capture capture = Chain::ReadCapture(CapturePath(), deviceSet_);
    EXPECT_EQ(capture.undecodable, 0u) << capture.firstProblem;
    ExpectCleanExit();
}

// The eight wearables stay; four more devices, two of them on body parts that others wear too,
// arrive and leave every few milliseconds while commands play.
TEST_F(ChainRobustness, HotPlugSoakKeepsEveryFrameInItsDevicesShape)
{
    const double seconds = Setting("VORNEL_SOAK_SECONDS", 4);
    // With the default 4 seconds, endMs is 4500.
    const int endMs = 500 + static_cast<int>(seconds * 1000);
    const std::pair<const char*, const char*> plugged[] = {
        {"plug_vest", "vest"}, {"plug_glove", "glove_left"}, {"plug_shoe", "shoe_right"}, {"plug_head", "headband"}};
    std::string set = R"({"devices": [)";
    // Each default wearable is its own builtin, and each gets a trailing comma because the plugged
    // devices follow.
    for (const MvSim::DeviceScript& wearable : MvSim::DefaultDeviceSet().devices)
        set += R"({"id": ")" + wearable.id + R"(", "builtin": ")" + wearable.id + R"("},)";
    for (int j = 0; j < 4; ++j) {
        // For j = 0 the period is 6: arrivals at 500, 506, 512, ... and departures 3 ms after
        // each. For j = 1 the period is 7, the start is 502 and departures come 3 ms after. The 2
        // * j start staggers the four devices.
        const int period = 6 + j;
        std::string arrive, leave;
        for (int t = 500 + 2 * j; t < endMs; t += period) {
            arrive += (arrive.empty() ? "" : ",") + std::to_string(t);
            leave += (leave.empty() ? "" : ",") + std::to_string(t + period / 2);
        }
        // The last plugged entry takes no comma, so the JSON array stays valid.
        set += R"({"id": ")" + std::string(plugged[j].first) + R"(", "builtin": ")" + plugged[j].second
            + R"(", "arriveAfterMs": [)" + arrive + R"(], "leaveAfterMs": [)" + leave + "]}" + (j < 3 ? "," : "");
    }
    set += "]}";
    const fs::path setFile = temp_.Path() / "hotplug.json";
    // The temporary stream is flushed and closed at the end of this statement, before the backend
    // reads the file.
    std::ofstream(setFile, std::ios::binary) << set;
    std::string error;
    // The same text is parsed here so that deviceSet_ matches what the backend reads; a parse
    // error fails the test before any start.
    const std::optional<MvSim::DeviceSet> read = MvSim::ReadDeviceSet(set, "", error);
    ASSERT_TRUE(read) << error;
    deviceSet_ = *read;

    Start(setFile);
    ASSERT_FALSE(HasFatalFailure());
    const std::string game = Chain::kBenchGame;
    ring_.Send("load;" + game);
    ring_.Send("active;" + game);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(endMs);
    // Commands cycle through the bench list every 50 ms until the plug schedule ends.
    for (int k = 0; std::chrono::steady_clock::now() < end; ++k) {
        ring_.Send("play;" + Chain::BenchCommand(k % Chain::kBenchCommands));
        Sleep(50);
    }
    ExpectCommandsWork();
    const Chain::Capture capture = Chain::ReadCapture(CapturePath(), deviceSet_);
    EXPECT_EQ(capture.undecodable, 0u) << "frames not of their device's layout, first: " << capture.firstProblem;
    EXPECT_EQ(capture.failedSends, 0u);
    // Each plugged id must appear in the capture, so each received frames at least once while
    // present.
    for (const auto& device : plugged)
        EXPECT_GT(capture.devices.count(device.first), 0u) << device.first << " got frames while present";
    ExpectCleanExit();
}

} // namespace
