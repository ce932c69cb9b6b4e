#pragma once
// The provider exports the backend calls, reached through one table of function pointers. The
// program's table points at the exports imported from Pellora.MorvaneProvider
// (ProviderCallsDefault.cpp, linked only into the program); unit tests define Provider() with
// fakes. Called only while holding pendingEventsMutex after start-up.
#include "providers/morvane/MorvaneProvider.h"

namespace Vornel {

struct ProviderCalls {
    decltype(&::ProviderInit) Init = nullptr;
    decltype(&::ProviderIsPresent) IsPresent = nullptr;
    decltype(&::ProviderRenderHaptics) RenderHaptics = nullptr;
};

// The process-wide table.
ProviderCalls& Provider();

} // namespace Vornel
