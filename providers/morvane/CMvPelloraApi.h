#pragma once
// The loader and forwarder of the vendor SDK: finds and loads the library, checks its entry
// points, obtains the SDK's root object, and owns both. The root is always destroyed while its
// library is still loaded, since its destructor's code lives there.
#include "providers/morvane/sdk/MvPellora.h"

#include <memory>
#include <string>

class CMvPelloraApi final : public MvPellora {
public:
#if defined(_WIN32)
    using ModuleHandle = HMODULE;
#else
    using ModuleHandle = void*;
#endif

    CMvPelloraApi() = default;
    // Releases the SDK's root object, then unloads its library.
    ~CMvPelloraApi() override;
    CMvPelloraApi(const CMvPelloraApi&) = delete;
    CMvPelloraApi& operator=(const CMvPelloraApi&) = delete;

    // Forwarded to the SDK's root; E_FAIL without one.
    HRESULT GetDevices(SdkDeviceList& devices) override;
    HRESULT RegisterCallback(std::shared_ptr<MvCallback> callback) override;

    // Loads the library and obtains the root from "GetMvPellora": its HRESULT, or E_FAIL.
    HRESULT Initialize();
    // Finds and loads the library, checks "GetAPIVersion" and calls "SetDLLPath"; S_OK or E_FAIL.
    // The library stays loaded (also after a refused version) until the wrapper goes.
    HRESULT LoadHapticsLibrary();

private:
    // The entry-point rules, once the library from `folder` is loaded.
    HRESULT CheckLoadedLibrary(const std::string& folder);
    // A named export of the loaded library, or null.
    void (*FindEntry(const char* name) const)();
    void UnloadLibrary();

    ModuleHandle m_hModule = nullptr;
    std::unique_ptr<MvPellora> m_sdk;
};

// Makes a ready wrapper and moves it into owner: S_OK. Otherwise E_FAIL, owner unchanged and no
// library left loaded.
HRESULT CreateApi(std::unique_ptr<MvPellora>& owner);
