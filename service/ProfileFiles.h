#pragma once
// The few file-system operations of the profile folder generators, on narrow paths in the system's
// ANSI code page (Win32 wide calls on Windows, std::filesystem natively; files through stdio).
#include <cstddef>
#include <cstdio>
#include <string>

namespace Vornel {

// A path with a NUL inside would name a shorter path than the one checked: the operations below
// refuse it (Failed, false, not written).
inline bool IsNameablePath(const std::string& path)
{
    return path.find('\0') == std::string::npos;
}

// Whether an entry made under name bears exactly its bytes, each widened to one UTF-16 unit, which
// is how the profile loader matches game names with folders. On Windows the name goes through the
// ANSI code page, which turns some bytes above 0x7F into other characters (0x80 into U+20AC in
// code page 1252); natively every name keeps its bytes.
bool KeepsItsBytesAsName(const std::string& name);

enum class FolderCreation { Created, AlreadyExists, Failed };

FolderCreation CreateFolder(const std::string& path);

// Whether anything (file or folder) is at path.
bool PathExists(const std::string& path);

// Writes text as a new text file (line breaks CR LF on Windows), whole: false when there is a
// file at path already (it is left as it is), when the file cannot be made, or when not all of
// it reaches the disk (a full disk); a file made but not written whole is removed again.
bool WriteTextFile(const std::string& path, const std::string& text);

// How WriteTextFile hands its bytes to the open file: std::fwrite, unless a test puts a short or
// failing write in its place.
using FileBytesWriter = std::size_t (*)(const void* data, std::size_t size, std::size_t count, std::FILE* file);
extern FileBytesWriter fileBytesWriter;

// Writes text to an open file through fileBytesWriter and closes it; whether every byte was
// written, flushed and closed without error. (The platform files open and remove.)
bool WriteAndClose(std::FILE* file, const std::string& text);

} // namespace Vornel
