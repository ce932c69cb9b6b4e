/*
 * Windows helpers for finding the SDK library: conversion between wide and ANSI text, reading
 * install folders through the 32-bit registry view, building a candidate folder, testing whether a
 * file is present and finding a module's folder. A failed conversion or lookup yields an empty
 * string, while IsFileExist answers true or false and prints why.
 */
#include "providers/morvane/SdkLocator.h"

#include <windows.h>

#include <cstdio>

std::string NarrowAnsi(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    // A first call with no buffer returns the byte count needed, and the second fills exactly that
    // many; the input length is passed, so no terminator is converted or counted.
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &narrow[0], size, nullptr, nullptr);
    return narrow;
}

std::wstring WidenAnsi(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    // The same two-pass sizing as NarrowAnsi; a size of 0 from a failed conversion gives an empty
    // string.
    const int size = MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

std::string ReadInstallDir(const std::string& subKey, const std::string& valueName)
{
    HKEY key = nullptr;
    // KEY_WOW64_32KEY reads the 32-bit view even from a 64-bit process; a missing key gives an
    // empty string.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
        return std::string();
    // 260 bytes for the value and one more that stays 0: a value of exactly 260 bytes without a
    // terminator still ends inside the buffer.
    char buffer[261] = {};
    // A value longer than 260 bytes makes the query fail with ERROR_MORE_DATA, so the result is
    // empty.
    DWORD size = 260;
    const LONG result = RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    // The key is closed before the result is checked, so both paths close it.
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return std::string();
    return std::string(buffer);
}

std::wstring MakeDllFolder(const std::string& installDir)
{
    // For "C:\Sdk" this gives L"C:\Sdk\Debug\x64"; a trailing separator in installDir would appear
    // twice.
    return WidenAnsi(installDir) + L"\\Debug" + L"\\x64";
}

bool IsFileExist(const std::wstring& folder, const std::string& name)
{
    const std::wstring path = folder + L"\\" + WidenAnsi(name);
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    // Read right after the failed call, before printf can change the thread's last error.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        std::printf("IsFileExist: DLL '%s' doesn't exist.\n", NarrowAnsi(path).c_str());
        std::fflush(stdout);
        return false;
    }
    std::printf("IsFileExist: GetFileAttributes(%s) failed with 0x%08lX\n", NarrowAnsi(path).c_str(), error);
    std::fflush(stdout);
    return true;
}

std::wstring ModuleFolder(HMODULE module)
{
    // The buffer grows until the whole path fits: a cut path would name another folder.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // When the path is cut, the returned length equals the buffer size, so only a shorter
        // length proves the path is whole.
        const DWORD length = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // Doubling from 260 reaches 66560 characters after passing 65536; a path that still fills
        // that buffer gives an empty folder.
        if (path.size() >= 32768 * 2)
            return std::wstring();
        path.resize(path.size() * 2);
    }
    // The last path element goes with its separator, except the separator of a drive's root.
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return std::wstring();
    // For C:\app.exe the slash is at 2 and the result is C:\, while for C:\Tools\app.exe it is
    // C:\Tools.
    if (slash == 2 && path[1] == L':')
        return path.substr(0, 3);
    return path.substr(0, slash);
}
