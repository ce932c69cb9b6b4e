#pragma once
// The listener and frame threads run above normal priority. A failure is not reported: the thread
// then runs at normal priority. Nothing natively.
#include <thread>

namespace Vornel {

void RaiseToAboveNormal(std::thread& thread);

} // namespace Vornel
