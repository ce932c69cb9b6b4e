#include "service/ProfileFiles.h"

#include "service/ToWide.h"

#include <windows.h>

#include <cstdio>

namespace Vornel {

bool KeepsItsBytesAsName(const std::string& name)
{
    std::wstring widened;
    for (char c : name)
        widened.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return ToWide(name) == widened;
}

FolderCreation CreateFolder(const std::string& path)
{
    if (!IsNameablePath(path))
        return FolderCreation::Failed;
    if (CreateDirectoryW(ToWide(path).c_str(), nullptr))
        return FolderCreation::Created;
    return GetLastError() == ERROR_ALREADY_EXISTS ? FolderCreation::AlreadyExists : FolderCreation::Failed;
}

bool PathExists(const std::string& path)
{
    if (!IsNameablePath(path))
        return false;
    return GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    if (!IsNameablePath(path))
        return false;
    const std::wstring widePath = ToWide(path);
    FILE* file = _wfopen(widePath.c_str(), L"wt");
    if (file == nullptr)
        return false;
    if (WriteAndClose(file, text))
        return true;
    _wremove(widePath.c_str()); // the file was new: leave nothing cut behind
    return false;
}

} // namespace Vornel
