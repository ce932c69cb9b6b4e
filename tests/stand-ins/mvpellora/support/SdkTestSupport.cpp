/*
 * Portable helpers used by both platform files: a uniquely named temporary folder that is cleared
 * on creation and removed on destruction, whole-file reading and writing in binary mode, file
 * copying, condition polling, and an environment variable set for one scope and restored
 * afterwards. Folder removal and environment setting come from the platform files.
 */
#include "SdkTestSupport.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#if defined(_WIN32)
#include <process.h>
#define MVSIM_PID _getpid()
#else
#include <unistd.h>
#define MVSIM_PID getpid()
#endif

namespace fs = std::filesystem;

namespace MvSimTest {

TempFolder::TempFolder(const std::string& tag)
{
    // Process ids repeat under Wine: the clock keeps names of earlier runs apart.
    static std::atomic<int> counter{0};
    // The steady clock count is reduced modulo 1000000007 to keep the name short; the atomic
    // counter still keeps two folders made by the same process apart.
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const fs::path path = fs::temp_directory_path() / ("mvsim-" + tag + "-" + std::to_string(MVSIM_PID) + "-" +
                                                       std::to_string(now % 1000000007) + "-" + std::to_string(counter++));
    // A leftover folder with the same name is cleared first, so the test always starts from an
    // empty folder.
    RemoveFolder(path.string());
    fs::create_directories(path);
    m_path = path.string();
}

TempFolder::~TempFolder()
{
    RemoveFolder(m_path);
}

std::string ReadTextFile(const std::string& path)
{
    // Binary mode returns line endings unchanged; a file that cannot be opened yields an empty
    // string, because nothing is read.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The stream is checked only after writing, so a failure to open and a failure to write both
    // throw.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void CopyOneFile(const std::string& from, const std::string& to)
{
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // After the deadline the condition is asked once more, so a state reached during the last
        // sleep still counts.
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value) : m_name(std::move(name))
{
    if (const char* old = std::getenv(m_name.c_str())) {
        m_had = true;
        m_old = old;
    }
    SetEnvironment(m_name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    // If the variable was absent before, the empty string makes SetEnvironment remove it again.
    SetEnvironment(m_name, m_had ? m_old : std::string());
}

} // namespace MvSimTest
