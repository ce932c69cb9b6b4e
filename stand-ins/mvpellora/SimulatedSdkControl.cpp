/*
 * Fills a table of function pointers with the simulated SDK's control exports, looked up by name
 * in the library the process already has loaded. It also wraps three of those exports in C++
 * containers. Resolve fills a local table and copies it into the object only when every name was
 * found, so a failed call leaves the existing entries as they were. Frames, CallLog and DllPath
 * call through the table's members, so each needs a successful Resolve first.
 */
#include "SimulatedSdkControl.h"

#include <algorithm>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// Reads a text through an export that copies like snprintf; a text that grows meanwhile is cut.
std::string ReadText(int (*read)(char*, int))
{
    // The first call, with no buffer, asks for the length; a negative answer counts as 0, and one
    // unit is added for the NUL. For a 10-byte log the buffer holds 11, and the second call copies
    // 10 bytes and a NUL and returns 10.
    std::string text(static_cast<std::size_t>(std::max(read(nullptr, 0), 0)) + 1, '\0');
    const int length = read(&text[0], static_cast<int>(text.size()));
    // Capping at size - 1 keeps only what was copied when the text grew between the two calls: had
    // it reached 15 bytes, the second call returns 15, but only the 10 copied bytes are kept.
    text.resize(std::min(static_cast<std::size_t>(std::max(length, 0)), text.size() - 1));
    return text;
}

} // namespace

bool MvSimControl::Resolve(std::string* error)
{
#if defined(_WIN32)
    // No reference is taken: the table is valid while the process keeps the library loaded.
    const char* const file = "MvPellora.dll";
    HMODULE module = GetModuleHandleW(L"MvPellora.dll");
    const auto lookup = [&](const char* name) { return reinterpret_cast<void (*)()>(GetProcAddress(module, name)); };
#else
    // Found by its soname, whatever path it was loaded from; the reference taken here is given
    // back below.
    const char* const file = "libMvPellora.so";
    // RTLD_NOLOAD returns a handle only when the library is already loaded; it never loads it.
    void* module = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    const auto lookup = [&](const char* name) { return reinterpret_cast<void (*)()>(dlsym(module, name)); };
#endif
    if (!module) {
        if (error)
            *error = std::string(file) + " is not loaded";
        return false;
    }
    MvSimControl table;
    std::string missing;
// Each missing name is appended, comma separated, so the error lists every absent export rather
// than just the first.
#define MVSIM_RESOLVE(name)                                                                                         \
    table.name = reinterpret_cast<decltype(table.name)>(lookup(#name));                                              \
    if (!table.name)                                                                                                \
        missing += std::string(missing.empty() ? "" : ", ") + #name;
    MVSIM_CONTROL_EXPORTS(MVSIM_RESOLVE)
#undef MVSIM_RESOLVE
#if !defined(_WIN32)
    dlclose(module);
#endif
    if (!missing.empty()) {
        if (error)
            *error = "the simulated SDK lacks " + missing;
        return false;
    }
    *this = table;
    return true;
}

std::vector<MvSimControl::Frame> MvSimControl::Frames() const
{
    std::vector<Frame> frames;
    const int count = MvSimCapturedFrames();
    for (int i = 0; i < count; ++i) {
        MvSimFrameInfo info{};
        // Asked with no byte buffer, the export gives only the size; -1 means the frame is no
        // longer held, and the loop stops there.
        const int size = MvSimCapturedFrame(i, &info, nullptr, 0);
        if (size < 0)
            break;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        MvSimCapturedFrame(i, &info, bytes.data(), size);
        frames.push_back({info.ms, info.deviceId, info.result, info.threw != 0, std::move(bytes)});
    }
    return frames;
}

std::string MvSimControl::CallLog() const
{
    return ReadText(MvSimCallLog);
}

std::string MvSimControl::DllPath() const
{
    return ReadText(MvSimDllPath);
}
