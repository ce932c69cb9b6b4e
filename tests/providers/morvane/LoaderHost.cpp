// A host program for the loader: loads the SDK as the provider does and prints what happened, so
// that a test can run it from a folder of its own (the host program's folder is searched last).
// Output: "LoadHapticsApi 0x%08X", then for a loaded SDK "SetDLLPath <folder>" and, once the
// owner is released, "unloaded" or "still loaded".
#include "providers/morvane/LoadHapticsApi.h"

#include "SimulatedSdkControl.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>

namespace {

bool SdkLoaded()
{
#if defined(_WIN32)
    return GetModuleHandleW(L"MvPellora.dll") != nullptr;
#else
    void* handle = dlopen("libMvPellora.so", RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
#endif
}

} // namespace

int main()
{
    std::unique_ptr<MvPellora> owner;
    const HRESULT result = LoadHapticsApi(owner);
    std::printf("LoadHapticsApi 0x%08X\n", static_cast<unsigned>(result));
    if (owner) {
        MvSimControl sim;
        std::string error;
        if (sim.Resolve(&error))
            std::printf("SetDLLPath %s\n", sim.DllPath().c_str());
        else
            std::printf("%s\n", error.c_str());
        owner.reset();
        std::printf("%s\n", SdkLoaded() ? "still loaded" : "unloaded");
    }
    std::fflush(stdout);
    return 0;
}
