#pragma once
// The test program's operator new, replaced by AllocationFailure.cpp (link it into the program;
// natively it then serves the shared libraries too): it counts allocations and fails one on demand.
// For one thread at a time.

namespace TestSupport {

// Lets n allocations through and fails the next one, that one only.
void PlantAllocationFailure(long n);
// Lets every allocation through again; whether the planted failure happened.
bool ClearAllocationFailure();
// Every allocation so far, the failed ones included.
long AllocationCount();
// While paused, allocations neither fail nor count toward the planted failure (for calls in which
// no failure can be handled, such as the JSON library's destructors).
void PauseAllocationFailure(bool paused);

} // namespace TestSupport
