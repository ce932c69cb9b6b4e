// The loader's search through the registry's install folders and the host program's folder, with
// its messages, the registry read itself, and where the SDK's own imports are taken from.
#include "LoaderTestFixture.h"

#include "providers/morvane/LoadHapticsApi.h"
#include "providers/morvane/SdkLocator.h"

#include "SimulatedSdkControl.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace {

using namespace MvSimTest;

// One loader run: its HRESULT and everything it printed to stdout.
struct LoadRun {
    HRESULT result;
    std::string output;
    std::string dllPath; // what "SetDLLPath" received, when the SDK was loaded
};

// Loads with stdout captured and reads what SetDLLPath received while the owner still holds the
// library. The owner is released on return. A failed load must leave the owner empty and no
// library loaded.
LoadRun Load()
{
    std::unique_ptr<MvPellora> owner;
    testing::internal::CaptureStdout();
    // LoadHapticsApi runs inside the initializer, before the capture is stopped on the next line,
    // so all of its messages land in output.
    LoadRun run{LoadHapticsApi(owner), "", ""};
    run.output = testing::internal::GetCapturedStdout();
    MvSimControl sim;
    if (owner && sim.Resolve())
        run.dllPath = sim.DllPath();
    if (FAILED(run.result)) {
        EXPECT_FALSE(owner);
        EXPECT_FALSE(IsSdkLoaded());
    }
    return run;
}

// The message for a folder without MvPellora.dll, given the folder as probed: registry folders
// already end in \Debug\x64.
std::string Missing(const std::string& folder)
{
    return "IsFileExist: DLL '" + folder + "\\MvPellora.dll' doesn't exist.\n";
}

using LoaderSearch = LoaderTest;

// The empty output and the default folder's dllPath show that the platform key, which names
// another variant, was never probed.
TEST_F(LoaderSearch, VendorFolderWinsAndThePlatformIsNotTried)
{
    ASSERT_TRUE(InstallDirRegistry::Set(InstallDirRegistry::kVendorKey, SdkFolder("")));
    ASSERT_TRUE(InstallDirRegistry::Set(InstallDirRegistry::kPlatformKey, SdkFolder("bare")));
    const LoadRun run = Load();
    EXPECT_EQ(run.result, S_OK);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.dllPath, LibraryFolder(SdkFolder("")));
}

// An existing but empty vendor folder costs only one message; the search goes on to the platform
// key and loads from there.
TEST_F(LoaderSearch, VendorFolderWithoutLibraryIsReportedThenThePlatformIsUsed)
{
    TempFolder empty("vendor");
    ASSERT_TRUE(InstallDirRegistry::Set(InstallDirRegistry::kVendorKey, empty.Path()));
    ASSERT_TRUE(InstallDirRegistry::Set(InstallDirRegistry::kPlatformKey, SdkFolder("")));
    const LoadRun run = Load();
    EXPECT_EQ(run.result, S_OK);
    EXPECT_EQ(run.output, Missing(empty.Path() + "\\Debug\\x64"));
    EXPECT_EQ(run.dllPath, LibraryFolder(SdkFolder("")));
}

TEST_F(LoaderSearch, NoFolderHoldsTheLibrary)
{
    // No registry value: no message for them; the host program's folder (the test's) has no SDK.
    LoadRun run = Load();
    EXPECT_EQ(run.result, E_FAIL);
    EXPECT_EQ(run.output, Missing(ProgramFolder()));

    TempFolder vendor("vendor");
    TempFolder platform("platform");
    ASSERT_TRUE(InstallDirRegistry::Set(InstallDirRegistry::kVendorKey, vendor.Path()));
    ASSERT_TRUE(InstallDirRegistry::Set(InstallDirRegistry::kPlatformKey, platform.Path()));
    // With both registry folders empty, each probed folder is reported in search order: vendor,
    // platform, then the host program's folder.
    run = Load();
    EXPECT_EQ(run.result, E_FAIL);
    EXPECT_EQ(run.output, Missing(vendor.Path() + "\\Debug\\x64") + Missing(platform.Path() + "\\Debug\\x64") +
                              Missing(ProgramFolder()));
}

TEST_F(LoaderSearch, LibraryThatCannotBeLoadedIsReported)
{
    // A file that is no library, and a folder under the library's name (only presence is checked).
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "file");
        TempFolder vendor("unloadable");
        const std::string path = vendor.Path() + "\\Debug\\x64\\MvPellora.dll";
        if (folder)
            std::filesystem::create_directories(path);
        else
            WriteTextFile(path, "not a library");
        ASSERT_TRUE(InstallDirRegistry::Set(InstallDirRegistry::kVendorKey, vendor.Path()));
        ASSERT_TRUE(InstallDirRegistry::Set(InstallDirRegistry::kPlatformKey, SdkFolder("")));
        const LoadRun run = Load();
        EXPECT_EQ(run.result, E_FAIL) << "the folder found is the one loaded; nothing else is tried";
        // The code in parentheses is upper-case hex whose first digit is nonzero, so only a
        // nonzero code matches. The captured path must be exactly the probed one.
        const std::regex message(
            "CMvPelloraApi::LoadHapticsLibrary: DLL '(.*)' LoadLibraryEx failed \\(([1-9A-F][0-9A-F]*)\\)\\.\n");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(run.output, match, message)) << run.output;
        EXPECT_EQ(match[1].str(), path);
    }
}

TEST_F(LoaderSearch, FolderWhoseAttributesCannotBeReadIsStillTaken)
{
    // A name Windows refuses: reading its attributes fails for another reason than a missing file.
    const std::string vendor = ProgramFolder() + "\\bad<name>";
    ASSERT_TRUE(InstallDirRegistry::Set(InstallDirRegistry::kVendorKey, vendor));
    ASSERT_TRUE(InstallDirRegistry::Set(InstallDirRegistry::kPlatformKey, SdkFolder("")));
    const LoadRun run = Load();
    EXPECT_EQ(run.result, E_FAIL);
    const std::string path = vendor + "\\Debug\\x64\\MvPellora.dll";
    // The attribute read fails and is reported with its code, yet the path is still taken and
    // LoadLibraryEx is tried on it. The platform folder, which holds a real SDK, is not reached,
    // as the E_FAIL shows.
    const std::regex message("IsFileExist: GetFileAttributes\\((.*)\\) failed with 0x([0-9A-F]{8})\n"
                             "CMvPelloraApi::LoadHapticsLibrary: DLL '(.*)' LoadLibraryEx failed \\([0-9A-F]+\\)\\.\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run.output, match, message)) << run.output;
    EXPECT_EQ(match[1].str(), path);
    // Codes 2 and 3 are the Win32 file-not-found and path-not-found errors; excluding them shows
    // the failure came from the refused name.
    EXPECT_NE(match[2].str(), "00000002");
    EXPECT_NE(match[2].str(), "00000003");
    EXPECT_EQ(match[3].str(), path);
}

// The SDK's own imports come from the SDK's folder first, never from the current directory,
// even when a copy lies there.
TEST_F(LoaderSearch, SdkImportsComeFromItsOwnFolder)
{
    UseSdk(SdkFolder("with-dep"));
    // The directory is put back before any ASSERT, which would return early and leave the decoy as
    // the current directory for later tests.
    char previous[MAX_PATH * 4] = {};
    GetCurrentDirectoryA(sizeof previous, previous);
    ASSERT_TRUE(SetCurrentDirectoryA((std::string(MVSIM_VARIANTS_FOLDER) + "/with-dep-decoy").c_str()));
    std::unique_ptr<MvPellora> owner;
    const HRESULT result = LoadHapticsApi(owner);
    std::string log;
    MvSimControl sim;
    if (owner && sim.Resolve())
        log = sim.CallLog();
    owner.reset();
    SetCurrentDirectoryA(previous);
    ASSERT_EQ(result, S_OK);
    // The simulated SDK logs which copy of its dependency it loaded; "sdk-folder" means the one
    // beside it, not the decoy in the current directory.
    EXPECT_NE(log.find("Dependency sdk-folder\n"), std::string::npos) << log;
    EXPECT_EQ(GetModuleHandleW(L"MvPelloraDep.dll"), nullptr);
}

// Paths past 260 characters: a module's folder is found whole, and "SetDLLPath" gets the whole
// folder even when it is longer than the 260-character buffer it was once formatted into.
TEST_F(LoaderSearch, LongFoldersAreNeverCut)
{
    // The folder grows past 300 characters; ModuleFolder must return it whole for the module
    // loaded from there.
    TempFolder temp("long");
    std::string deep = temp.Path();
    while (deep.size() < 300)
        deep += "\\folder-of-a-library";
    CopyOneFile(LibraryFolder(SdkFolder("")) + "\\MvPellora.dll", deep + "\\MvPellora.dll");
    {
        Library library(deep + "\\MvPellora.dll");
        ASSERT_TRUE(library.Loaded());
        const HMODULE module = GetModuleHandleW(L"MvPellora.dll");
        EXPECT_EQ(NarrowAnsi(ModuleFolder(module)), deep);
    }

    // The longest value the registry read gives (259 characters) plus "\Debug\x64".
    std::string install = temp.Path();
    // Each step appends a backslash and up to 40 "i"s without passing 259. From 230 characters, it
    // adds "\" and 28 "i"s, giving 259.
    while (install.size() < 259)
        install += "\\" + std::string(std::min<std::size_t>(40, 258 - install.size()), 'i');
    ASSERT_EQ(install.size(), 259u);
    // The library itself sits past 260 characters, under install\Debug\x64, where the loader looks
    // for it.
    CopyOneFile(LibraryFolder(SdkFolder("")) + "\\MvPellora.dll", install + "\\Debug\\x64\\MvPellora.dll");
    ASSERT_TRUE(InstallDirRegistry::Set(InstallDirRegistry::kVendorKey, install));
    const LoadRun run = Load();
    EXPECT_EQ(run.result, S_OK) << run.output;
    EXPECT_EQ(run.dllPath, install + "\\Debug\\x64");
}

using ReadInstallDirTest = LoaderTest;

TEST_F(ReadInstallDirTest, TextAlwaysEndsInsideTheBuffer)
{
    const auto read = [] { return ReadInstallDir(InstallDirRegistry::kVendorKey, "InstallDir"); };
    EXPECT_EQ(read(), "") << "no key";

    const std::string a259(259, 'a');
    const std::string a260(260, 'a');
    // Raw bytes and a type show the read's 260-byte limit. Text plus its terminator must fit in
    // 260 bytes, else the read gives "". Bytes without a terminator may fill all 260.
    struct Case {
        const char* what;
        DWORD type;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"a folder", REG_SZ, std::string("C:\\SDK") + '\0', "C:\\SDK"},
        {"259 characters and the terminator fill the buffer", REG_SZ, a259 + '\0', a259},
        {"260 characters and the terminator do not fit", REG_SZ, a260 + '\0', ""},
        {"260 bytes without a terminator", REG_BINARY, a260, a260},
        {"261 bytes do not fit", REG_BINARY, a260 + 'b', ""},
        {"read without asking the type: up to the first NUL", REG_DWORD, std::string("A\0\0\0", 4), "A"},
        {"empty", REG_SZ, std::string(1, '\0'), ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(InstallDirRegistry::SetRaw(InstallDirRegistry::kVendorKey, c.type, c.bytes.data(),
                                               static_cast<DWORD>(c.bytes.size())));
        EXPECT_EQ(read(), c.expected) << c.what;
    }

    // Only the 32-bit view is read.
    InstallDirRegistry::Remove();
    // Seven bytes hold "C:\SDK" and its terminator, written only in the 64-bit view.
    ASSERT_TRUE(InstallDirRegistry::SetRaw(InstallDirRegistry::kVendorKey, REG_SZ, "C:\\SDK", 7, KEY_WOW64_64KEY));
    EXPECT_EQ(read(), "");
}

// The folder is built by plain concatenation. A trailing backslash is doubled, and an empty
// install folder yields a path that starts with a backslash.
TEST(MakeDllFolder, AppendsDebugAndX64WithoutSeparatorCheck)
{
    EXPECT_EQ(MakeDllFolder("C:\\SDK"), L"C:\\SDK\\Debug\\x64");
    EXPECT_EQ(MakeDllFolder("C:\\SDK\\"), L"C:\\SDK\\\\Debug\\x64");
    EXPECT_EQ(MakeDllFolder(""), L"\\Debug\\x64");
}

} // namespace
