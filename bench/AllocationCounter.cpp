/*
 * Replaces the global allocation operators for the whole process: each operator new form adds one
 * to a single relaxed atomic counter, then takes memory from malloc, and each operator delete
 * passes the pointer straight to free. AllocationCount reads the counter, and callers take the
 * difference of two reads around the code they measure.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> g_allocations{0};

void* CountedAllocate(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // A zero-byte request is raised to one byte, so malloc gives a real pointer rather than a null
    // one that would become bad_alloc.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace VornelBench {
std::uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
} // namespace VornelBench

// The executable's operators replace the library's for every module of the process.
void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try { return CountedAllocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return CountedAllocate(size); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
