#include "service/ThreadPriority.h"

namespace Vornel {

// Raising a thread's priority needs privileges on Linux; the native build only runs tests.
void RaiseToAboveNormal(std::thread&) {}

} // namespace Vornel
