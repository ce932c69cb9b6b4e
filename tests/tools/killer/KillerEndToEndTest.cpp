// Starts idle programs under the backend's name and near misses, runs the terminator and checks
// that exactly the backend copies are gone.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folder of the running test binary, where idle_child.exe and VornelKiller.exe are taken from.
fs::path BinaryFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path();
}

// A started program's given file name and its process and thread handles, which TearDown closes.
struct Started {
    std::wstring name;
    PROCESS_INFORMATION info{};
};

class KillerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The folder name carries this process's id so separate runs get separate folders, and
        // remove_all clears whatever a previous run with the same id left.
        root_ = fs::path(temp) / (L"killer-test-" + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }

    void TearDown() override
    {
        // Every started program is terminated, the survivors and the killer included, and waited
        // for up to 5 s. A running executable's file cannot be removed, so the later remove_all
        // depends on this wait.
        for (Started& p : started_) {
            TerminateProcess(p.info.hProcess, 0);
            WaitForSingleObject(p.info.hProcess, 5000);
            CloseHandle(p.info.hThread);
            CloseHandle(p.info.hProcess);
        }
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        fs::remove_all(root_, ignored);
    }

    // Copies the idle program to <root>/<folder>/<name> and starts it.
    Started& StartCopy(const std::wstring& folder, const std::wstring& name)
    {
        // Each copy gets its own folder so that two copies named Vornel.exe can exist side by
        // side.
        const fs::path dir = root_ / folder;
        fs::create_directories(dir);
        const fs::path exe = dir / name;
        fs::copy_file(BinaryFolder() / L"idle_child.exe", exe);
        return Start(exe);
    }

    Started& Start(const fs::path& exe)
    {
        Started p;
        p.name = exe.filename().wstring();
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        // The path is quoted so a temp folder containing spaces stays a single argument.
        std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
        const BOOL ok = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                       CREATE_NO_WINDOW, nullptr, nullptr, &si, &p.info);
        EXPECT_TRUE(ok) << "cannot start " << exe.string() << ", error " << GetLastError();
        started_.push_back(p);
        // The returned reference points into started_ and stays valid only while the vector does
        // not reallocate.
        return started_.back();
    }

    // The terminator reads a process's main module name: wait until the loader has made it readable,
    // and check it reads back as the name the copy was given.
    static bool WaitUntilNamed(const Started& p)
    {
        // Up to 200 tries, 25 ms apart, gives the loader about 5 s.
        for (int i = 0; i < 200; ++i) {
            HMODULE module = nullptr;
            DWORD needed = 0;
            wchar_t name[MAX_PATH] = {};
            // Room for one handle reads the first module, the main executable, just as the
            // terminator does.
            if (K32EnumProcessModules(p.info.hProcess, &module, sizeof(module), &needed)) {
                const DWORD length = K32GetModuleBaseNameW(p.info.hProcess, module, name, MAX_PATH);
                if (length > 0) {
                    EXPECT_EQ(std::wstring(name, length), p.name);
                    return true;
                }
            }
            Sleep(25);
        }
        return false;
    }

    static bool IsGone(const Started& p, DWORD waitMs)
    {
        // WAIT_OBJECT_0 means the process handle was signalled, that is, the process exited. A
        // timeout gives false.
        return WaitForSingleObject(p.info.hProcess, waitMs) == WAIT_OBJECT_0;
    }

    fs::path root_;
    std::vector<Started> started_;
};

TEST_F(KillerEndToEnd, TerminatesExactlyTheBackendProcesses)
{
    // Five copies plus the killer make six pushes. Reserving eight keeps the references held below
    // valid across the later StartCopy and Start calls.
    started_.reserve(8);
    const Started& backendA = StartCopy(L"a", L"Vornel.exe");
    const Started& backendB = StartCopy(L"b", L"Vornel.exe");
    const Started& lower = StartCopy(L"c", L"vornel.exe");
    const Started& backup = StartCopy(L"d", L"Vornel.exe.bak");
    // Its first unit, U+0156, has the low byte of 'V'.
    const Started& lookalike = StartCopy(L"e", L"\u0156ornel.exe");
    // Every copy must be named before the killer runs. Otherwise a name not yet readable would be
    // skipped as unreadable, and the outcome would depend on timing.
    for (const Started& p : started_)
        ASSERT_TRUE(WaitUntilNamed(p));

    Started& killer = Start(BinaryFolder() / L"VornelKiller.exe");
    // The killer must finish within 60 s and exit with 0.
    ASSERT_EQ(WaitForSingleObject(killer.info.hProcess, 60000), WAIT_OBJECT_0);
    DWORD exitCode = 99;
    ASSERT_TRUE(GetExitCodeProcess(killer.info.hProcess, &exitCode));
    EXPECT_EQ(exitCode, 0u);

    // Termination completes asynchronously, so the killed copies get a long wait. For the
    // survivors, success is the 500 ms wait timing out.
    EXPECT_TRUE(IsGone(backendA, 10000));
    EXPECT_TRUE(IsGone(backendB, 10000));
    EXPECT_FALSE(IsGone(lower, 500)) << "a name differing in case must survive";
    EXPECT_FALSE(IsGone(backup, 500)) << "a name with a further extension must survive";
    EXPECT_FALSE(IsGone(lookalike, 500)) << "a name of other units must survive";
}

} // namespace
