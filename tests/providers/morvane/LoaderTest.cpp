// The SDK loader against the simulated SDK and its variants: entry-point rules, ownership of the
// root and the library, and the host program's folder as the last place searched.
#include "LoaderTestFixture.h"

#include "providers/morvane/ApiConfig.h"
#include "providers/morvane/CMvPelloraApi.h"
#include "providers/morvane/LoadHapticsApi.h"

#include "SimulatedSdkControl.h"

#include <algorithm>
#include <atomic>

namespace {

using namespace MvSimTest;

// What the caller's owner held before: a failed load must leave it.
class EarlierRoot : public MvPellora {
public:
    HRESULT GetDevices(SdkDeviceList&) override { return S_FALSE; }
    HRESULT RegisterCallback(std::shared_ptr<MvCallback>) override { return S_FALSE; }
};

class CountingCallback : public MvCallback {
public:
    HRESULT OnDevicesArrived(const SdkDeviceList&) override { return S_OK; }
    HRESULT OnDevicesRemoved(const SdkDeviceList&) override { return S_OK; }
};

std::atomic<int> g_rootsDestroyed{0};
std::atomic<int> g_destroyedWhileLoaded{0};

void RecordRootDestroyed(void*)
{
    ++g_rootsDestroyed;
    if (IsSdkLoaded())
        ++g_destroyedWhileLoaded;
}

MvSimControl Control()
{
    MvSimControl control;
    std::string error;
    EXPECT_TRUE(control.Resolve(&error)) << error;
    return control;
}

TEST_F(LoaderTest, EntryPointRulesOfEachVariant)
{
    struct Case {
        const char* variant;
        HRESULT result;
        bool version;    // "GetAPIVersion" is called
        bool setDllPath; // "SetDLLPath" is called
        bool getRoot;    // "GetMvPellora" is called
    } cases[] = {
        {"", S_OK, true, true, true},
        {"no-version", S_OK, false, true, true},
        {"version-ffff", E_FAIL, true, false, false},
        {"version-10000", S_OK, true, true, true},
        {"version-minus1", S_OK, true, true, true},
        {"no-setdllpath", S_OK, true, false, true},
        {"bare", S_OK, false, false, true},
        {"get-sfalse", S_OK, true, true, true},
        {"get-efail", E_FAIL, true, true, true},
        {"no-get", E_FAIL, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("variant '") + c.variant + "'");
        const std::string folder = SdkFolder(c.variant);
        UseSdk(folder);
        std::string expectedLog = c.version ? "GetAPIVersion\n" : "";
        if (c.setDllPath)
            expectedLog += "SetDLLPath " + LibraryFolder(folder) + "\n";
        if (c.getRoot)
            expectedLog += "GetMvPellora\n";

        std::unique_ptr<MvPellora> owner = std::make_unique<EarlierRoot>();
        MvPellora* const earlier = owner.get();
        testing::internal::CaptureStdout();
        const HRESULT result = LoadHapticsApi(owner);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_EQ(result, c.result);

        if (FAILED(result)) {
            EXPECT_EQ(owner.get(), earlier);
            EXPECT_FALSE(IsSdkLoaded());
            // Again with the library held by the test, to see what the loader did inside it: a
            // root it was handed is destroyed as well.
            Library held(LibraryFolder(folder) + "/" MVSIM_LIBRARY_FILE);
            ASSERT_TRUE(held.Loaded());
            EXPECT_EQ(LoadHapticsApi(owner), E_FAIL);
            EXPECT_EQ(owner.get(), earlier);
            MvSimControl sim = Control();
            EXPECT_EQ(sim.CallLog(), expectedLog + (c.getRoot ? "~MvPellora\n" : ""));
            EXPECT_EQ(sim.MvSimLiveRoots(), 0);
            continue;
        }

        ASSERT_NE(owner.get(), earlier);
        ASSERT_NE(dynamic_cast<CMvPelloraApi*>(owner.get()), nullptr);
        ASSERT_TRUE(IsSdkLoaded());
        MvSimControl sim = Control();
        EXPECT_EQ(sim.CallLog(), expectedLog);
        EXPECT_EQ(sim.DllPath(), c.setDllPath ? LibraryFolder(folder) : "");

        // The wrapper forwards to the SDK's root.
        auto callback = std::make_shared<CountingCallback>();
        EXPECT_EQ(owner->RegisterCallback(callback), S_OK);
        EXPECT_EQ(sim.MvSimHoldsCallback(), 1);
        SdkDeviceList devices;
        EXPECT_EQ(owner->GetDevices(devices), S_OK);
        EXPECT_EQ(devices.size(), 8u);
        devices.clear();

        // Releasing the owner destroys the root while its library is loaded, then unloads it.
        g_rootsDestroyed = 0;
        g_destroyedWhileLoaded = 0;
        sim.MvSimOnRootDestroyed(RecordRootDestroyed, nullptr);
        owner.reset();
        EXPECT_EQ(g_rootsDestroyed.load(), 1);
        EXPECT_EQ(g_destroyedWhileLoaded.load(), 1);
        EXPECT_FALSE(IsSdkLoaded());
        EXPECT_EQ(callback.use_count(), 1);
    }
}

TEST_F(LoaderTest, InstallFoldersAreKeptInTheProcessWideConfig)
{
    ApiConfig config;
    config.m_installDirPlatform = "P";
    config.m_installDirVendor = "V";
    EXPECT_EQ(SetApiConfig(config), 0);
    EXPECT_EQ(apiConfig.m_installDirPlatform, "P");
    EXPECT_EQ(apiConfig.m_installDirVendor, "V");

    // Each load reads the registry afresh (natively there is none: both empty).
    UseSdk(SdkFolder(""));
    std::unique_ptr<MvPellora> owner;
    ASSERT_EQ(LoadHapticsApi(owner), S_OK);
    EXPECT_EQ(apiConfig.m_installDirPlatform, "");
#if defined(_WIN32)
    EXPECT_EQ(apiConfig.m_installDirVendor, SdkFolder(""));
#else
    EXPECT_EQ(apiConfig.m_installDirVendor, "");
#endif
}

TEST_F(LoaderTest, WrapperWithoutRootAnswersFailure)
{
    CMvPelloraApi api;
    SdkDeviceList devices(1);
    EXPECT_EQ(api.GetDevices(devices), E_FAIL);
    EXPECT_EQ(devices.size(), 1u);
    EXPECT_EQ(api.RegisterCallback(std::make_shared<CountingCallback>()), E_FAIL);
}

// With no install folder named, the library beside the host program is loaded, natively also when
// that program's path is longer than the 260 characters of a classic path buffer. (Wine starts no
// program from such a path; there the routine is tested on a library, LoaderWindowsTest.cpp.)
TEST_F(LoaderTest, HostProgramFolder)
{
    TempFolder temp("host");
    std::vector<std::string> folders = {temp.Path()};
#if !defined(_WIN32)
    std::string deep = temp.Path();
    while (deep.size() < 300)
        deep += "/folder-of-a-host-program";
    folders.push_back(deep);
#endif
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        const std::string separator = folder.find('\\') != std::string::npos ? "\\" : "/";
        const std::string host = folder + separator + "loader_host" MVSIM_EXE_SUFFIX;
        CopyOneFile(ProgramFolder() + separator + "loader_host" MVSIM_EXE_SUFFIX, host);
        CopyOneFile(LibraryFolder(SdkFolder("")) + "/" MVSIM_LIBRARY_FILE, folder + separator + MVSIM_LIBRARY_FILE);
#if defined(_WIN32)
        for (const char* runtime : {"libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"})
            CopyOneFile(ProgramFolder() + "\\" + runtime, folder + "\\" + runtime);
#endif
        ProgramRun run = RunProgram(host, {});
        ASSERT_TRUE(run.started) << host;
        run.output.erase(std::remove(run.output.begin(), run.output.end(), '\r'), run.output.end());
        EXPECT_EQ(run.output, "LoadHapticsApi 0x00000000\nSetDLLPath " + folder + "\nunloaded\n");
        EXPECT_EQ(run.exitCode, 0);

        // A root still held when the process ends, as by a plug-in never cleaned, goes quietly
        // (after the SDK library's own statics, natively).
        run = RunProgram(host, {"--keep-root"});
        run.output.erase(std::remove(run.output.begin(), run.output.end(), '\r'), run.output.end());
        EXPECT_EQ(run.output, "LoadHapticsApi 0x00000000\nkept\n");
        EXPECT_EQ(run.exitCode, 0);
    }
}

} // namespace
