// The native loader's own search: the library named by VORNEL_MVPELLORA_LIBRARY, else the one
// beside the executable, with the Windows loader's messages.
#include "LoaderTestFixture.h"

#include "providers/morvane/LoadHapticsApi.h"

namespace {

using namespace MvSimTest;

std::string Load(HRESULT expected)
{
    std::unique_ptr<MvPellora> owner;
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadHapticsApi(owner), expected);
    EXPECT_EQ(owner != nullptr, SUCCEEDED(expected));
    return testing::internal::GetCapturedStdout();
}

TEST_F(LoaderTest, MissingOrUnloadableLibraryIsReported)
{
    EXPECT_EQ(Load(E_FAIL), "IsFileExist: DLL '" + ProgramFolder() + "/libMvPellora.so' doesn't exist.\n");

    TempFolder folder("unloadable");
    const std::string path = folder.Path() + "/libMvPellora.so";
    WriteTextFile(path, "not a library");
    ScopedEnvironment named("VORNEL_MVPELLORA_LIBRARY", path);
    const std::string output = Load(E_FAIL);
    const std::string head = "CMvPelloraApi::LoadHapticsLibrary: DLL '" + path + "' dlopen failed (";
    EXPECT_EQ(output.compare(0, head.size(), head), 0) << output;
    EXPECT_FALSE(IsSdkLoaded());
}

} // namespace
