#pragma once
// A program under test as its users meet it: started with standard input on a pipe and its output
// collected from a pipe, with a deadline per expected text and the whole transcript for failure
// messages. The process is ended by id when the object goes, also when the test failed.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BackendProcess {
public:
    struct Options {
        std::filesystem::path exe;
        std::wstring arguments;
        std::filesystem::path workingFolder;
        std::vector<std::pair<std::wstring, std::wstring>> environment; // over this process's own; empty removes
    };

    explicit BackendProcess(const Options& options);
    ~BackendProcess();
    BackendProcess(const BackendProcess&) = delete;
    BackendProcess& operator=(const BackendProcess&) = delete;

    bool Started() const { return process_.hProcess != nullptr; }
    DWORD Id() const { return process_.dwProcessId; }

    // Standard output and error so far, line ends as "\n".
    std::string Transcript() const;
    // Waits until text appears at or after position from of the transcript; its position, or
    // std::string::npos after the time-out.
    std::size_t WaitFor(const std::string& text, std::chrono::milliseconds timeout, std::size_t from = 0) const;
    // Writes text to standard input.
    bool Send(const std::string& text);
    void CloseInput();
    // The exit code once the process ended within the time-out; STILL_ACTIVE otherwise.
    DWORD WaitExit(std::chrono::milliseconds timeout);

private:
    void ReadOutput();

    PROCESS_INFORMATION process_{};
    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::string transcript_;
};

// The folder of the running test program (bin/ of the build).
std::filesystem::path BinaryFolder();
// Runs a program to its end; its exit code (STILL_ACTIVE after the time-out, then terminated).
DWORD RunToEnd(const std::filesystem::path& exe, const std::wstring& arguments, std::chrono::milliseconds timeout);
