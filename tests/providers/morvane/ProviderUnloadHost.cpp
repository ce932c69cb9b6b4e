// Loads the provider plug-in at run time, initialises it with the SDK the loader finds, sends one
// frame, then lets it go without ProviderClean: "unload" unloads it and checks that the SDK library
// went with it; "exit" just ends. Exit code 0; anything else is a fault.
#include "engine/api/Vossa.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

int main(int argc, char** argv)
{
    if (argc != 3)
        return 10;
    const bool unload = std::strcmp(argv[1], "unload") == 0;
    if (!Init())
        return 11;
#if defined(_WIN32)
    HMODULE plugin = LoadLibraryA(argv[2]);
    const auto entry = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(plugin, name)); };
#else
    void* plugin = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
    const auto entry = [&](const char* name) { return dlsym(plugin, name); };
#endif
    if (plugin == nullptr)
        return 12;
    const auto init = reinterpret_cast<bool (*)()>(entry("ProviderInit"));
    const auto present = reinterpret_cast<bool (*)()>(entry("ProviderIsPresent"));
    const auto render = reinterpret_cast<void (*)()>(entry("ProviderRenderHaptics"));
    if (init == nullptr || present == nullptr || render == nullptr)
        return 13;
    if (!init() || !present())
        return 14;
    ComputeAllEvents(0.03);
    render();
    std::fflush(stdout);
    if (!unload)
        return 0;
#if defined(_WIN32)
    FreeLibrary(plugin);
    if (GetModuleHandleA("MvPellora.dll") != nullptr)
        return 15;
#else
    dlclose(plugin);
    if (dlopen(argv[2], RTLD_NOW | RTLD_NOLOAD) != nullptr)
        return 16;
    const char* sdk = std::getenv("VORNEL_MVPELLORA_LIBRARY");
    if (sdk != nullptr && dlopen(sdk, RTLD_NOW | RTLD_NOLOAD) != nullptr)
        return 15;
#endif
    return 0;
}
