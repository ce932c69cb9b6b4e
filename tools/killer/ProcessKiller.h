#pragma once
#include <cstdint>

namespace VornelKiller {

// Terminates the process when its main module is the backend; every failure leaves it alone.
void KillIfBackend(std::uint32_t processId);

} // namespace VornelKiller
