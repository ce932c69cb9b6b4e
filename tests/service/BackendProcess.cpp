/*
 * Runs a child program with its standard input fed from a pipe this object writes, and its
 * standard output and error merged into one pipe that a reader thread drains into a shared
 * transcript. The constructor creates both pipes and keeps only the child's ends inheritable. It
 * then launches the child with a merged environment block and starts the reader. Transcript and
 * WaitFor read the transcript under mutex_. The destructor ends a still-running child before
 * closing input and joining the reader, because the reader's ReadFile returns only once every
 * writer of the output pipe is gone.
 */
#include "BackendProcess.h"

#include <algorithm>

namespace {

// The quotes keep a space in the program's path from splitting the command line's first token.
std::wstring Quote(const std::filesystem::path& path)
{
    return L"\"" + path.wstring() + L"\"";
}

// This process's environment with the given variables set (removed when the value is empty), as a
// CreateProcessW block.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::wstring, std::wstring>>& extra)
{
    std::vector<std::wstring> entries;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        // Each entry ends in its own null and the block ends with an empty entry, so stepping
        // wcslen + 1 lands on the next entry or on the final null.
        for (const wchar_t* p = strings; *p != L'\0'; p += wcslen(p) + 1)
            entries.emplace_back(p);
        FreeEnvironmentStringsW(strings);
    }
    for (const auto& variable : extra) {
        const std::wstring prefix = variable.first + L"=";
        // The prefix includes '=' so that removing "PATH" leaves "PATHEXT" alone; the match
        // ignores case as Windows variable names do.
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::wstring& e) { return _wcsnicmp(e.c_str(), prefix.c_str(), prefix.size()) == 0; }),
                      entries.end());
        if (!variable.second.empty())
            entries.push_back(prefix + variable.second);
    }
    std::wstring block;
    for (const std::wstring& entry : entries)
        block += entry + L'\0';
    block += L'\0';
    return block;
}

} // namespace

std::filesystem::path BinaryFolder()
{
    std::wstring path(32768, L'\0');
    // GetModuleFileNameW returns the count written, so resize trims the buffer to the path; on
    // failure it returns 0 and the folder is empty.
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return std::filesystem::path(path).parent_path();
}

BackendProcess::BackendProcess(const Options& options)
{
    // All four pipe ends are created inheritable; the parent's own ends lose that flag below, or a
    // child holding the write end of its own input would never see end of input after CloseInput.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    if (!CreatePipe(&childInput, &input_, &inherit, 0) || !CreatePipe(&output_, &childOutput, &inherit, 0))
        return;
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = childOutput;
    // CreateProcessW may write into the command line, so it gets a mutable buffer.
    std::wstring commandLine = Quote(options.exe) + (options.arguments.empty() ? L"" : L" " + options.arguments);
    std::wstring environment = EnvironmentBlock(options.environment);
    const std::wstring folder = options.workingFolder.wstring();
    if (!CreateProcessW(options.exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, environment.data(),
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process_))
        process_ = PROCESS_INFORMATION{};
    // Once the parent's copies of the child's ends are closed, only the child writes the output
    // pipe. If the launch failed, no writer is left, and the reader's first ReadFile fails at
    // once.
    CloseHandle(childInput);
    CloseHandle(childOutput);
    reader_ = std::thread(&BackendProcess::ReadOutput, this);
}

BackendProcess::~BackendProcess()
{
    if (process_.hProcess != nullptr) {
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, 30000);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    CloseInput();
    if (reader_.joinable())
        reader_.join(); // the pipe breaks once the process and its children are gone
    if (output_ != nullptr)
        CloseHandle(output_);
}

void BackendProcess::ReadOutput()
{
    char buffer[4096];
    DWORD got = 0;
    // The loop ends when ReadFile fails, which happens when the pipe breaks after the last writer
    // closes, or when it reads nothing.
    while (output_ != nullptr && ReadFile(output_, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (DWORD i = 0; i < got; ++i) {
            // Dropping every '\r' turns "\r\n" into "\n" as Transcript promises.
            if (buffer[i] != '\r')
                transcript_.push_back(buffer[i]);
        }
    }
}

std::string BackendProcess::Transcript() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return transcript_;
}

std::size_t BackendProcess::WaitFor(const std::string& text, std::chrono::milliseconds timeout, std::size_t from) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The search runs before the deadline check, so a zero time-out still looks once; the lock is
    // released while sleeping so the reader can append.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const std::size_t at = transcript_.find(text, from);
            if (at != std::string::npos)
                return at;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::string::npos;
        Sleep(10);
    }
}

bool BackendProcess::Send(const std::string& text)
{
    DWORD written = 0;
    // A partial write counts as failure.
    return input_ != nullptr && WriteFile(input_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)
        && written == text.size();
}

void BackendProcess::CloseInput()
{
    if (input_ != nullptr) {
        CloseHandle(input_);
        // Nulling the handle lets the destructor call this again harmlessly.
        input_ = nullptr;
    }
}

DWORD BackendProcess::WaitExit(std::chrono::milliseconds timeout)
{
    // A never-started process, a time-out and a failed wait all give STILL_ACTIVE.
    if (process_.hProcess == nullptr || WaitForSingleObject(process_.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return STILL_ACTIVE;
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

DWORD RunToEnd(const std::filesystem::path& exe, const std::wstring& arguments, std::chrono::milliseconds timeout)
{
    BackendProcess::Options options;
    options.exe = exe;
    options.arguments = arguments;
    // The object dies on return, so a child still running after the time-out is terminated by the
    // destructor.
    BackendProcess process(options);
    return process.WaitExit(timeout);
}
