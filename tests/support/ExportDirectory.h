/*
 * Walks a loaded module's image headers from the DOS header to the export data directory and
 * collects each exported name into a sorted set. A module without an export directory yields an
 * empty set.
 */
#pragma once
// Reads a loaded module's export directory: the names a DLL exports, to compare with its list.
#include <windows.h>

#include <set>
#include <string>

namespace TestSupport {

inline std::set<std::string> ExportDirectoryNames(HMODULE module)
{
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::set<std::string> names;
    if (entry.VirtualAddress == 0)
        return names;
    const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    const auto* nameOffsets = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
    // Only exports that have names are listed; an export reached by ordinal alone has no entry in
    // the name table.
    for (DWORD i = 0; i < directory->NumberOfNames; ++i)
        names.insert(reinterpret_cast<const char*>(base + nameOffsets[i]));
    return names;
}

} // namespace TestSupport
