// Allocation failures inside an export are caught like any other failure. Natively the program's
// operator new also serves the shared library, so a failure can be planted at every allocation
// an export makes in turn.
#include "ApiFixture.h"

#include <cstdlib>
#include <new>

namespace {

// Allocations to let through before the one that fails; -1: none fails. Only that one fails.
// Exports that read JSON are left out: the JSON library allocates while it destroys a document,
// inside a destructor, where no failure can be caught.
long g_allocationsLeft = -1;
bool g_failed = false;

} // namespace

void* operator new(std::size_t size)
{
    if (g_allocationsLeft == 0) {
        g_allocationsLeft = -1;
        g_failed = true;
        throw std::bad_alloc();
    }
    if (g_allocationsLeft > 0)
        --g_allocationsLeft;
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

namespace {

using namespace ApiTests;
using RuntimeTests::BodyPartJson;

// Runs the call with its n-th allocation failing, for n = 0, 1, ... until a run allocates fewer
// times than that: every run must return (an escaping exception would end the program).
template <typename Call>
int FailEachAllocation(Call call)
{
    int runs = 0;
    for (long n = 0;; ++n, ++runs) {
        g_allocationsLeft = n;
        g_failed = false;
        call();
        g_allocationsLeft = -1;
        if (!g_failed)
            return runs;
    }
}

TEST_F(Engine, AllocationFailuresGiveFailureValues)
{
    const int ids[] = {212, 112};
    std::vector<int> data(64);
    // Every step may fail; each run must end with the engine's answer, whatever it is.
    EXPECT_GT(FailEachAllocation([&] {
                  Quit();
                  if (Init())
                      CreateBodyPart(2, 212, 2, 1, 2, 100.0, true, true, true, 0);
              }),
              3);
    Quit();
    ASSERT_TRUE(Init());
    ASSERT_TRUE(CreateBodyPart(2, 212, 2, 1, 2, 100.0, true, true, true, 0));
    ASSERT_EQ(GetFrameSize(ids, 1), 12); // 7 + 4 cells x (1 band flag + 21 transient bits)
    EXPECT_GT(FailEachAllocation([&] {
                  const int result = GetPelloraFrameDecodingData(2, ids, data.data());
                  EXPECT_TRUE(result == 0 || result == -1) << result;
              }),
              0);
    EXPECT_EQ(data[0], 212);
    EXPECT_EQ(FailEachAllocation([] { Quit(); }), 0);
}

} // namespace
