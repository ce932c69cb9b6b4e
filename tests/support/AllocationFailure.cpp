#include "tests/support/AllocationFailure.h"

#include <cstdlib>
#include <new>

// The replaced operator new allocates with malloc, so free is the matching release; optimised
// builds inline the delete into library code and would see new paired with free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

// Allocations to let through before the one that fails; -1: none fails.
long g_allocationsLeft = -1;
bool g_failed = false;
bool g_paused = false;
long g_allocations = 0;

} // namespace

namespace TestSupport {

void PlantAllocationFailure(long n)
{
    g_allocationsLeft = n;
    g_failed = false;
}

bool ClearAllocationFailure()
{
    g_allocationsLeft = -1;
    return g_failed;
}

long AllocationCount()
{
    return g_allocations;
}

void PauseAllocationFailure(bool paused)
{
    g_paused = paused;
}

} // namespace TestSupport

void* operator new(std::size_t size)
{
    ++g_allocations;
    // While paused an allocation neither fails nor counts toward the planted failure.
    if (!g_paused) {
        if (g_allocationsLeft == 0) {
            g_allocationsLeft = -1;
            g_failed = true;
            throw std::bad_alloc();
        }
        if (g_allocationsLeft > 0)
            --g_allocationsLeft;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
