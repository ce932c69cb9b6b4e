#pragma once
// The listener's channel in the program: the named ring mapping and its named event.
#include "service/CommandChannel.h"

#include <memory>

namespace Vornel {

std::unique_ptr<CommandChannel> MakeSharedMemoryChannel();

} // namespace Vornel
