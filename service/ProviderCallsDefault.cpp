// The program's provider table: the plug-in's exports, bound at load time.
#include "service/ProviderCalls.h"

namespace Vornel {

ProviderCalls& Provider()
{
    static ProviderCalls calls{&::ProviderInit, &::ProviderIsPresent, &::ProviderRenderHaptics};
    return calls;
}

} // namespace Vornel
