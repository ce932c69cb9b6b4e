// The seven exports. Each applies what the SDK reported since the last call before anything else,
// and none lets an exception out.
#include "providers/morvane/MorvaneProvider.h"

#include "engine/api/Vossa.h"
#include "providers/morvane/LoadHapticsApi.h"
#include "providers/morvane/ProviderGlobals.h"

#include <cstdio>

using namespace Pellora::MorvaneProvider;

namespace {

constexpr int kNotInitialised = -10;
constexpr int kNoSuchDevice = -12;
constexpr int kFailed = -1;

template <typename Result, typename Body>
Result Guarded(Result failure, Body body) noexcept
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// The registry with the SDK's reports applied; null while not initialised.
DeviceManager* Registry()
{
    if (!isInitialized || !deviceManager)
        return nullptr;
    deviceManager->ApplyRecordedChanges();
    return deviceManager.get();
}

bool Initialise()
{
    if (Registry() != nullptr)
        return true;
    if (FAILED(LoadHapticsApi(hapticsApi))) {
        std::fputs("ERROR : Failed to get MvPellora", stdout);
        std::fflush(stdout);
        return false;
    }
    try {
        deviceManager = std::make_shared<DeviceManager>();
        hapticsApi->RegisterCallback(deviceManager);
        SdkDeviceList devices;
        const HRESULT listed = hapticsApi->GetDevices(devices);
        // What the SDK reported during the two calls comes first; the list is its latest word.
        deviceManager->ApplyRecordedChanges();
        if (SUCCEEDED(listed)) {
            // No look-up first: a device the callback reported is described to the engine again.
            for (const std::shared_ptr<SdkDevice>& device : devices)
                deviceManager->Register(device);
        }
    } catch (...) {
        ReleaseProvider(); // an SDK that threw is not kept half set up
        return false;
    }
    isInitialized = true;
    return true;
}

} // namespace

extern "C" {

bool ProviderInit()
{
    return Guarded(false, Initialise);
}

bool ProviderIsPresent()
{
    return Guarded(false, [] {
        const DeviceManager* registry = Registry();
        return registry != nullptr && !registry->Empty();
    });
}

void ProviderRenderHaptics()
{
    Guarded(0, [] {
        if (DeviceManager* registry = Registry())
            registry->RenderHaptics();
        return 0;
    });
}

bool ProviderClean()
{
    return Guarded(true, [] {
        Registry();
        ReleaseProvider();
        return true;
    });
}

int GetMaxFrameSize(int deviceIndex)
{
    return Guarded(kFailed, [deviceIndex] {
        const DeviceManager* registry = Registry();
        if (registry == nullptr)
            return kNotInitialised;
        const DeviceRecord* record = registry->RecordAt(deviceIndex);
        return record != nullptr ? record->m_maxFrameSize : kNoSuchDevice;
    });
}

int GetFrameDecodingData(int* out, int deviceIndex)
{
    return Guarded(kFailed, [out, deviceIndex] {
        const DeviceManager* registry = Registry();
        if (registry == nullptr)
            return kNotInitialised;
        const DeviceRecord* record = registry->RecordAt(deviceIndex);
        if (record == nullptr)
            return kNoSuchDevice;
        return GetPelloraFrameDecodingData(static_cast<int>(record->m_bodyParts.size()), record->m_bodyParts.data(),
                                           out);
    });
}

int RenderHapticsDebug(std::uint8_t* out, int deviceIndex)
{
    return Guarded(kFailed, [out, deviceIndex] {
        DeviceManager* registry = Registry();
        return registry != nullptr ? registry->RenderHapticsForDevice(out, deviceIndex) : kNotInitialised;
    });
}

} // extern "C"
