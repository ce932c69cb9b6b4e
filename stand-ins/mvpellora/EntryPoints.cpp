// The three entry points the loader looks up by name. Build variants leave one out or change its
// answer (MVSIM_* definitions, set per variant in CMakeLists.txt) to play every case of a loader.
#include "SimulatedPellora.h"
#include "SimulatedSdk.h"
#include "SimulatedSdkControl.h"

#include <cstdint>

#ifndef MVSIM_API_VERSION
#define MVSIM_API_VERSION 0x00010001
#endif
#ifndef MVSIM_GET_RESULT
#define MVSIM_GET_RESULT S_OK
#endif

#ifdef MVSIM_WITH_DEPENDENCY
// Imported from MvPelloraDep.dll, which the library loader must find for the SDK.
extern "C" __declspec(dllimport) const char* MvSimDependencyOrigin();
#endif

extern "C" {

#ifndef MVSIM_NO_API_VERSION
MVSIM_API std::int32_t GetAPIVersion()
{
    MvSim::SimulatedSdk::Instance().LogCall("GetAPIVersion");
    return static_cast<std::int32_t>(MVSIM_API_VERSION);
}
#endif

#ifndef MVSIM_NO_SET_DLL_PATH
MVSIM_API void SetDLLPath(std::string folder)
{
    MvSim::SimulatedSdk::Instance().SetDllPath(std::move(folder));
}
#endif

#ifndef MVSIM_NO_GET_MV_PELLORA
// Fills the owner with a new root whenever the device set can be read, also in the variant that
// then reports failure, so that a loader is seen to release such an object before unloading.
MVSIM_API HRESULT GetMvPellora(std::unique_ptr<MvPellora>* owner)
{
    if (!owner)
        return E_FAIL;
#ifdef MVSIM_WITH_DEPENDENCY
    MvSim::SimulatedSdk::Instance().LogCall(std::string("Dependency ") + MvSimDependencyOrigin());
#endif
    try {
        auto root = std::make_unique<MvSim::SimulatedPellora>();
        if (!root->Open())
            return E_FAIL;
        *owner = std::move(root);
    } catch (...) {
        return E_FAIL;
    }
    return MVSIM_GET_RESULT;
}
#endif

} // extern "C"

// The entry points keep the declared signatures.
#ifndef MVSIM_NO_API_VERSION
static_assert(std::is_same<decltype(&GetAPIVersion), GetAPIVersionFunction>::value, "GetAPIVersion");
#endif
#ifndef MVSIM_NO_SET_DLL_PATH
static_assert(std::is_same<decltype(&SetDLLPath), SetDLLPathFunction>::value, "SetDLLPath");
#endif
#ifndef MVSIM_NO_GET_MV_PELLORA
static_assert(std::is_same<decltype(&GetMvPellora), GetMvPelloraFunction>::value, "GetMvPellora");
#endif
