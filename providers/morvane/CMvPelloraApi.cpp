/*
 * Loads the vendor library, checks its optional version and path entry points, and obtains the SDK
 * root through its factory export. Calls on the wrapper forward to that root. Initialize must
 * succeed before the forwarders return anything but E_FAIL.
 */
#include "providers/morvane/CMvPelloraApi.h"

#include <cstdint>

namespace {

constexpr std::uint32_t kLowestApiVersion = 0x10000;

// Entry points come back as a generic function pointer and are cast here to their real signature;
// a null entry stays null.
template <class Function>
Function As(void (*entry)())
{
    return reinterpret_cast<Function>(entry);
}

} // namespace

CMvPelloraApi::~CMvPelloraApi()
{
    m_sdk.reset();
    if (m_hModule)
        UnloadLibrary();
    m_hModule = nullptr;
}

HRESULT CMvPelloraApi::GetDevices(SdkDeviceList& devices)
{
    return m_sdk ? m_sdk->GetDevices(devices) : E_FAIL;
}

HRESULT CMvPelloraApi::RegisterCallback(std::shared_ptr<MvCallback> callback)
{
    return m_sdk ? m_sdk->RegisterCallback(callback) : E_FAIL;
}

HRESULT CMvPelloraApi::Initialize()
{
    if (FAILED(LoadHapticsLibrary()))
        return E_FAIL;
    const auto getMvPellora = As<GetMvPelloraFunction>(FindEntry("GetMvPellora"));
    if (!getMvPellora)
        return E_FAIL;
    return getMvPellora(&m_sdk);
}

HRESULT CMvPelloraApi::CheckLoadedLibrary(const std::string& folder)
{
    // A library without GetAPIVersion is accepted unchecked, and one without SetDLLPath is not
    // told its folder.
    if (const auto getApiVersion = As<GetAPIVersionFunction>(FindEntry("GetAPIVersion"))) {
        // Compared unsigned: a negative version passes.
        if (static_cast<std::uint32_t>(getApiVersion()) < kLowestApiVersion)
            return E_FAIL;
    }
    if (const auto setDllPath = As<SetDLLPathFunction>(FindEntry("SetDLLPath")))
        setDllPath(folder);
    return S_OK;
}

HRESULT CreateApi(std::unique_ptr<MvPellora>& owner)
{
    try {
        auto api = std::make_unique<CMvPelloraApi>();
        if (FAILED(api->Initialize()))
            return E_FAIL; // the wrapper takes its root and library with it
        owner = std::move(api);
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}
