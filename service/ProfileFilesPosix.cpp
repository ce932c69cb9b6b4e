#include "service/ProfileFiles.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace Vornel {

namespace {

// A path with a NUL inside would name a shorter path than the one checked.
bool Nameable(const std::string& path)
{
    return path.find('\0') == std::string::npos;
}

} // namespace

FolderCreation CreateFolder(const std::string& path)
{
    if (!Nameable(path))
        return FolderCreation::Failed;
    std::error_code error;
    if (std::filesystem::create_directory(path, error))
        return FolderCreation::Created;
    if (!error)
        return FolderCreation::AlreadyExists; // create_directory reports an existing folder as no error
    return FolderCreation::Failed;
}

bool PathExists(const std::string& path)
{
    if (!Nameable(path))
        return false;
    std::error_code error;
    return std::filesystem::exists(path, error);
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    if (!Nameable(path))
        return;
    std::ofstream file(path);
    if (file)
        file << text;
}

} // namespace Vornel
