/*
 * Windows versions of the profile folder operations: each path is first checked for an embedded
 * NUL, then widened from the ANSI code page by ToWide and handed to the wide Win32 or C runtime
 * calls, and text files are written through WriteAndClose.
 */
#include "service/ProfileFiles.h"

#include "service/ToWide.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>

namespace Vornel {

bool KeepsItsBytesAsName(const std::string& name)
{
    std::wstring widened;
    for (char c : name)
        widened.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    // An empty name gives two empty strings and so counts as keeping its bytes; a failed
    // conversion gives an empty string against a non-empty one and does not.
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
    // Made exclusively: an existing file is never overwritten, nor removed below. (The C
    // runtime's "x" mode is not in every msvcrt.)
    const int descriptor = _wopen(widePath.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT, _S_IREAD | _S_IWRITE);
    if (descriptor == -1)
        return false;
    FILE* file = _fdopen(descriptor, "wt");
    // When _fdopen fails, the descriptor is still owned here, so it is closed before the file just
    // created is removed.
    if (file == nullptr) {
        _close(descriptor);
        _wremove(widePath.c_str());
        return false;
    }
    if (WriteAndClose(file, text))
        return true;
    _wremove(widePath.c_str()); // leave nothing cut behind
    return false;
}

} // namespace Vornel
