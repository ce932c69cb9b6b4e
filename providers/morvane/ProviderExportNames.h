#pragma once
// The names the plug-in exports, in one list: X(name) for each of the seven. The native library's
// export list and the tests that resolve the names are made from it.
#define MORVANE_PROVIDER_EXPORT_NAMES(X)                                                                             \
    X(ProviderInit) X(ProviderIsPresent) X(ProviderRenderHaptics) X(ProviderClean) X(GetMaxFrameSize)              \
    X(GetFrameDecodingData) X(RenderHapticsDebug)
