#pragma once
// Where the vendor SDK library may lie: the install folders named in the registry (32-bit view of
// HKEY_LOCAL_MACHINE), then the host program's folder.
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

// The library's file name.
#if defined(_WIN32)
constexpr const char* kHapticsLibraryFile = "MvPellora.dll";
#else
constexpr const char* kHapticsLibraryFile = "libMvPellora.so";
#endif

// The text of a registry value under HKLM\subKey, read through the 32-bit view; empty when the
// key or value is absent or the value does not fit in 260 bytes. Natively there is no registry:
// always empty.
std::string ReadInstallDir(const std::string& subKey, const std::string& valueName);

#if defined(_WIN32)
// The install folder (ANSI code page) followed by "\Debug" and "\x64", with no separator check.
std::wstring MakeDllFolder(const std::string& installDir);

// Whether folder\name counts as present: true when its attributes can be read, or when reading
// them fails for another reason than a missing file or path (the folder is then still taken).
// Prints a line for each failure.
bool IsFileExist(const std::wstring& folder, const std::string& name);

// The folder of a loaded module (null: the running executable), however long its path; the last
// path element is removed with its separator, except a drive root's. Empty when unknown.
std::wstring ModuleFolder(HMODULE module);
inline std::wstring HostProgramFolder()
{
    return ModuleFolder(nullptr);
}

// Text in the ANSI code page and back; characters the code page lacks are not handled.
std::string NarrowAnsi(const std::wstring& text);
std::wstring WidenAnsi(const std::string& text);
#endif
