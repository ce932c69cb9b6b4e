#pragma once
// Counts heap allocations made through the global operator new of this process (the benchmark
// replaces it), so a benchmark can report allocations per frame.
#include <cstdint>

namespace VornelBench {

std::uint64_t AllocationCount();

} // namespace VornelBench
