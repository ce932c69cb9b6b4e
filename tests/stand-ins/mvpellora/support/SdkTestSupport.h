#pragma once
// Test helpers around the simulated SDK: loading a library by path, environment variables and
// temporary folders for one test, and running a program as a child process.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace MvSimTest {

// A shared library loaded by its path, unloaded when this goes (unless already unloaded).
class Library {
public:
    explicit Library(const std::string& path);
    ~Library() { Unload(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool Loaded() const { return m_handle != nullptr; }
    // A named export, or null.
    void (*Entry(const char* name) const)();
    template <class Function>
    Function Get(const char* name) const
    {
        return reinterpret_cast<Function>(Entry(name));
    }
    void Unload();

private:
    void* m_handle = nullptr;
};

// Whether the process has a simulated SDK loaded ("MvPellora.dll"; natively by its soname).
bool IsSdkLoaded();

// Sets an environment variable (an empty value removes it) and restores the old one at the end.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    bool m_had = false;
    std::string m_old;
};
void SetEnvironment(const std::string& name, const std::string& value);

// A new empty folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Removes a folder with everything in it, however long its paths; nothing when it is absent.
void RemoveFolder(const std::string& path);

// The folder of the running test program.
std::string ProgramFolder();
std::string ReadTextFile(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);
void CopyOneFile(const std::string& from, const std::string& to);

struct ProgramRun {
    bool started = false;
    bool timedOut = false; // then the process was terminated
    int exitCode = -1;
    std::string output; // standard output and standard error together
};
// Runs a program with standard input on an empty pipe, reads its output until it ends or the
// time is up, and always leaves the process ended.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      std::chrono::milliseconds timeout = std::chrono::seconds(120));

// Polls the condition until it holds or the time is up; its last answer.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(20));

} // namespace MvSimTest
