// A host program for the loader: loads the SDK as the provider does and prints what happened, so
// that a test can run it from a folder of its own (the host program's folder is searched last).
// Output: "LoadHapticsApi 0x%08X", then for a loaded SDK "SetDLLPath <folder>" and, once the
// owner is released, "unloaded" or "still loaded". With "--keep-root" the owner is a global, as a
// plug-in's is, holding a registered callback and a pending change until the process ends:
// "kept".
#include "providers/morvane/LoadHapticsApi.h"

#include "SimulatedSdkControl.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>

namespace {

std::unique_ptr<MvPellora> g_keptRoot;

class QuietCallback : public MvCallback {
public:
    HRESULT OnDevicesArrived(const SdkDeviceList&) override { return S_OK; }
    HRESULT OnDevicesRemoved(const SdkDeviceList&) override { return S_OK; }
};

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

int main(int argc, char** argv)
{
    std::unique_ptr<MvPellora> owner;
    const HRESULT result = LoadHapticsApi(owner);
    std::printf("LoadHapticsApi 0x%08X\n", static_cast<unsigned>(result));
    if (owner && argc > 1 && std::string(argv[1]) == "--keep-root") {
        MvSimControl sim;
        owner->RegisterCallback(std::make_shared<QuietCallback>());
        if (sim.Resolve() && sim.MvSimLeave("vest", MvSimOnSdkThread, 60000) == 0)
            std::printf("kept\n");
        g_keptRoot = std::move(owner);
    } else if (owner) {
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
