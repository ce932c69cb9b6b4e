#include "ProviderGlobals.h"

namespace Pellora { namespace MorvaneProvider {

std::shared_ptr<DeviceManager> deviceManager;
std::unique_ptr<MvPellora> hapticsApi;
bool isInitialized = false;

void ReleaseProvider()
{
    if (deviceManager)
        deviceManager->Clear();
    deviceManager.reset();
    hapticsApi.reset();
    isInitialized = false;
}

namespace {

// Destroyed before the globals above (it is defined after them): a plug-in unloaded without
// ProviderClean would otherwise unload the SDK library first and then release device handles
// whose code went with it.
struct ReleaseAtUnload {
    ReleaseAtUnload() = default;
    ReleaseAtUnload(const ReleaseAtUnload&) = delete;
    ReleaseAtUnload& operator=(const ReleaseAtUnload&) = delete;
    ~ReleaseAtUnload() { ReleaseProvider(); }
} releaseAtUnload;

} // namespace

}} // namespace Pellora::MorvaneProvider
