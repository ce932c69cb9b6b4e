#pragma once
// A temporary folder per test, removed afterwards, and whole-file reads.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

class TempFolder {
public:
    explicit TempFolder(const std::string& tag)
    {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path()
            / (tag + "-" + std::to_string(Pid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder as the generators take a root: a narrow path ending with '/'.
    std::string Root() const { return path_.string() + "/"; }

private:
    static long Pid();
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A text as a text file holds it on this system.
inline std::string AsTextFile(const std::string& text)
{
#if defined(_WIN32)
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
#else
    return text;
#endif
}

#if defined(_WIN32)
#include <process.h>
inline long TempFolder::Pid() { return _getpid(); }
#else
#include <unistd.h>
inline long TempFolder::Pid() { return static_cast<long>(getpid()); }
#endif
