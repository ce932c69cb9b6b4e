#pragma once
// The vendor haptics SDK's interface, declared as the SDK declares it: the provider calls a real
// MvPellora.dll through these classes, so the virtual slots keep their order. Standard strings,
// lists and owners cross the boundary: SDK and provider share one C++ runtime.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
// HRESULT as on Windows, for the native build of the provider and the simulated SDK.
typedef std::int32_t HRESULT;
#ifndef S_OK
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_FAIL ((HRESULT)0x80004005)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif
#endif

// The haptic side of one device.
class SdkHapticDevice {
public:
    virtual ~SdkHapticDevice() = default;
    // Fills description with the device description JSON.
    virtual HRESULT GetMetaData(std::string& description) = 0;
    // Two operations the provider never calls; they hold their slots.
    virtual HRESULT Start() = 0;
    virtual HRESULT Stop() = 0;
    // Hands one haptic frame to the device.
    virtual HRESULT SendFrame(std::vector<std::uint8_t> frame) = 0;
};

// One connected device.
class SdkDevice {
public:
    virtual ~SdkDevice() = default;
    virtual std::string GetId() = 0;
    virtual std::shared_ptr<SdkHapticDevice> GetHapticDevice() = 0;
};

using SdkDeviceList = std::vector<std::shared_ptr<SdkDevice>>;

// Implemented by the SDK's user; called on threads of the SDK's choosing after RegisterCallback,
// possibly from inside RegisterCallback or GetDevices.
class MvCallback {
public:
    virtual ~MvCallback() = default;
    virtual HRESULT OnDevicesArrived(const SdkDeviceList& devices) = 0;
    virtual HRESULT OnDevicesRemoved(const SdkDeviceList& devices) = 0;
};

// The SDK's root object.
class MvPellora {
public:
    virtual ~MvPellora() = default;
    virtual HRESULT GetDevices(SdkDeviceList& devices) = 0;
    virtual HRESULT RegisterCallback(std::shared_ptr<MvCallback> callback) = 0;
};

// The SDK library's entry points, looked up by name: "GetAPIVersion" (optional; below 0x10000,
// compared unsigned, is refused), "SetDLLPath" (optional; the folder the library was loaded from)
// and "GetMvPellora" (required; fills the owner with the root object).
using GetAPIVersionFunction = std::int32_t (*)();
using SetDLLPathFunction = void (*)(std::string folder);
using GetMvPelloraFunction = HRESULT (*)(std::unique_ptr<MvPellora>* owner);
