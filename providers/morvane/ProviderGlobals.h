#pragma once
// The plug-in's process-wide state. Touched only by the exports, on the caller's thread.
#include "providers/morvane/DeviceManager.h"
#include "providers/morvane/sdk/MvPellora.h"

#include <memory>

namespace Pellora { namespace MorvaneProvider {

// The registry; a second reference is the SDK's callback. Empty until ProviderInit.
extern std::shared_ptr<DeviceManager> deviceManager;
// The SDK root, which owns the SDK library. Empty until ProviderInit loads the SDK.
extern std::unique_ptr<MvPellora> hapticsApi;
// Set by ProviderInit, cleared by ProviderClean.
extern bool isInitialized;

// Back to the loaded state: device handles first, then the registry, then the SDK root and its
// library, so no SDK object outlives the code that made it. ProviderClean, and unloading the
// plug-in without it, both end here.
void ReleaseProvider();

}} // namespace Pellora::MorvaneProvider
