/*
 * Windows versions of the platform helpers, converting paths to wide text so that paths longer
 * than 260 characters still work. Folder removal walks the tree with FindFirstFileW, and the
 * program folder comes from GetModuleFileNameA. RunProgram creates two inheritable pipes, starts
 * the program with them as its standard handles, and polls the output pipe with PeekNamedPipe,
 * reading whatever is available and sleeping 10 ms otherwise, until the pipe breaks or the
 * deadline passes; on timeout it terminates the process, then collects the exit code.
 */
#include "SdkTestSupport.h"

#include <windows.h>

#include <cstdlib>

namespace MvSimTest {

namespace {

std::wstring Widen(const std::string& text)
{
    // With length -1 the count includes the terminating null, which the final resize drops; for
    // empty text or a failed conversion the one-character buffer shrinks to an empty string.
    const int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 1), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], size);
    wide.resize(wide.size() - 1);
    return wide;
}

// The C++ library's removal stops at paths longer than 260 characters; the Win32 calls do not.
void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            // The listing includes the folder itself and its parent; recursing into them would
            // never end or would climb out of the tree.
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    // Runs after the contents are gone, because RemoveDirectoryW only removes an empty folder; no
    // step checks errors, so an absent folder does nothing.
    RemoveDirectoryW(folder.c_str());
}

} // namespace


// Wide text: the ANSI call refuses a path longer than 260 characters.
Library::Library(const std::string& path) : m_handle(LoadLibraryW(Widen(path).c_str())) {}

void (*Library::Entry(const char* name) const)()
{
    return m_handle ? reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(m_handle), name)) : nullptr;
}

void Library::Unload()
{
    if (m_handle)
        FreeLibrary(static_cast<HMODULE>(m_handle));
    m_handle = nullptr;
}

bool IsSdkLoaded()
{
    return GetModuleHandleW(L"MvPellora.dll") != nullptr;
}

void SetEnvironment(const std::string& name, const std::string& value)
{
    // The C runtime's copy, which getenv reads, and the process environment, which children get.
    _putenv_s(name.c_str(), value.c_str());
    // A null value removes the variable from the process environment, matching the empty-value
    // rule.
    SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
}

void RemoveFolder(const std::string& path)
{
    RemoveTree(Widen(path));
}

std::string ProgramFolder()
{
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, &path[0], static_cast<DWORD>(path.size()));
        // A length equal to the buffer size means the name was cut off, so the buffer doubles and
        // the call repeats; a 300-character path is cut at 260 and fits at 520.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of("\\/"));
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeout)
{
    ProgramRun run;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE outRead = nullptr;
    HANDLE outWrite = nullptr;
    HANDLE inRead = nullptr;
    HANDLE inWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0))
        return run;
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return run;
    }
    // The parent's own ends are not inherited; a child holding the write end of its input pipe
    // would never see its standard input reach end of file.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);

    // Each argument is wrapped in quotes so that spaces inside it keep it one argument.
    std::string commandLine = "\"" + program + "\"";
    for (const std::string& a : arguments)
        commandLine += " \"" + a + "\"";
    // Wide text: the ANSI call refuses a program path longer than 260 characters.
    std::wstring wideProgram = Widen(program);
    std::wstring wideCommandLine = Widen(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inRead;
    startup.hStdOutput = outWrite;
    startup.hStdError = outWrite;
    PROCESS_INFORMATION process{};
    run.started = CreateProcessW(wideProgram.c_str(), &wideCommandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &process) != FALSE;
    // The child's ends are closed here right after the start, so the output pipe breaks once the
    // child and anything inheriting from it close theirs.
    CloseHandle(outWrite);
    CloseHandle(inRead);
    CloseHandle(inWrite); // the child's standard input is an empty pipe
    if (!run.started) {
        CloseHandle(outRead);
        return run;
    }

    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        DWORD available = 0;
        // PeekNamedPipe does not block, which lets the loop also watch the deadline; it fails once
        // every write end is closed.
        if (!PeekNamedPipe(outRead, nullptr, 0, nullptr, &available, nullptr))
            break; // the child closed its end
        if (available > 0) {
            char buffer[4096];
            DWORD n = 0;
            if (!::ReadFile(outRead, buffer, sizeof buffer, &n, nullptr) || n == 0)
                break;
            run.output.append(buffer, n);
            continue;
        }
        if (std::chrono::steady_clock::now() > end) {
            run.timedOut = true;
            break;
        }
        Sleep(10);
    }
    if (run.timedOut)
        TerminateProcess(process.hProcess, 1);
    // Waits at most 30 seconds for the process to finish, including after TerminateProcess.
    WaitForSingleObject(process.hProcess, 30000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    // A process terminated above reports 1, the code passed to TerminateProcess.
    run.exitCode = static_cast<int>(exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(outRead);
    return run;
}

} // namespace MvSimTest
