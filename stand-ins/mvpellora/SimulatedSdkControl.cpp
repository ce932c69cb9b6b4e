#include "SimulatedSdkControl.h"

#include <algorithm>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#if defined(_WIN32)
using Symbol = FARPROC;
#else
using Symbol = void*;
#endif

// Reads a text through an export that copies like snprintf; a text that grows meanwhile is cut.
std::string ReadText(int (*read)(char*, int))
{
    std::string text(static_cast<std::size_t>(std::max(read(nullptr, 0), 0)) + 1, '\0');
    const int length = read(&text[0], static_cast<int>(text.size()));
    text.resize(std::min(static_cast<std::size_t>(std::max(length, 0)), text.size() - 1));
    return text;
}

template <class Function>
void Assign(Function& entry, Symbol symbol)
{
    entry = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(symbol));
}

} // namespace

bool MvSimControl::Resolve(std::string* error)
{
    MvSimControl table;
    std::string missing;
#if defined(_WIN32)
    // No reference is taken: the table is valid while the process keeps the library loaded.
    HMODULE module = GetModuleHandleW(L"MvPellora.dll");
    if (!module) {
        if (error)
            *error = "MvPellora.dll is not loaded";
        return false;
    }
#define MVSIM_RESOLVE(name)                                                                                         \
    Assign(table.name, GetProcAddress(module, #name));                                                              \
    if (!table.name)                                                                                                \
        missing += std::string(missing.empty() ? "" : ", ") + #name;
    MVSIM_CONTROL_EXPORTS(MVSIM_RESOLVE)
#undef MVSIM_RESOLVE
#else
    // Found by its soname, whatever path it was loaded from; the reference taken here is given
    // back at once.
    void* module = dlopen("libMvPellora.so", RTLD_NOW | RTLD_NOLOAD);
    if (!module) {
        if (error)
            *error = "libMvPellora.so is not loaded";
        return false;
    }
#define MVSIM_RESOLVE(name)                                                                                         \
    Assign(table.name, dlsym(module, #name));                                                                       \
    if (!table.name)                                                                                                \
        missing += std::string(missing.empty() ? "" : ", ") + #name;
    MVSIM_CONTROL_EXPORTS(MVSIM_RESOLVE)
#undef MVSIM_RESOLVE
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
