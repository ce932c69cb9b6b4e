#include "service/ProfileFiles.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Vornel {

bool KeepsItsBytesAsName(const std::string&)
{
    return true;
}

FolderCreation CreateFolder(const std::string& path)
{
    if (!IsNameablePath(path))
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
    if (!IsNameablePath(path))
        return false;
    std::error_code error;
    return std::filesystem::exists(path, error);
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    if (!IsNameablePath(path))
        return false;
    // Made exclusively: an existing file is never overwritten, nor removed below.
    std::FILE* file = std::fopen(path.c_str(), "wx");
    if (file == nullptr)
        return false;
    if (WriteAndClose(file, text))
        return true;
    std::remove(path.c_str()); // leave nothing cut behind
    return false;
}

} // namespace Vornel
