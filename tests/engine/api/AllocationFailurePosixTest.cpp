// Allocation failures inside an export are caught like any other failure, and the frame loop
// allocates nothing once running. Natively the program's operator new also serves the shared
// library, so allocations can be counted and a failure planted at each in turn.
#include "ApiFixture.h"

#include "tests/support/AllocationFailure.h"

namespace {

using namespace ApiTests;
using RuntimeTests::BodyPartJson;
using namespace TestSupport;

// Runs the call with its n-th allocation failing, for n = 0, 1, ... until a run allocates fewer
// times than that: every run must return (an escaping exception would end the program). Exports
// that read JSON are left out: the JSON library allocates while it destroys a document, inside a
// destructor, where no failure can be caught.
template <typename Call>
int FailEachAllocation(Call call)
{
    int runs = 0;
    for (long n = 0;; ++n, ++runs) {
        PlantAllocationFailure(n);
        call();
        if (!ClearAllocationFailure())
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

    // Materials from arrays, targets from records, frames computed and fetched.
    EXPECT_GT(FailEachAllocation([] {
                  double amplitudes[] = {0.0, 1.0, 1.0, 0.5};
                  const double transients[] = {0.01, 1.0, 0.0};
                  const int id = AddParametricEffect(amplitudes, 4, nullptr, 0, 50.0, 300.0, transients, 3, true);
                  EXPECT_GE(id, -1);
              }),
              0);
    const Vossa::Command all[] = {{1, 0, 0}, {-1, 200, 1}};
    EXPECT_GT(FailEachAllocation([&] {
                  ClearEvent(0);
                  AddTargetToEventMarshal(0, all, 2);
                  SetTargetIntensityMarshal(0, all, 2, 0.5);
                  UpdateEventPositionsMarshal(0, all, 1, 1.0, 2.0);
                  RemoveTargetFromEventMarshal(0, all + 1, 1);
                  PlayEvent(0, -1.0, 0.0, 0.0);
              }),
              3);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(GetFrameSize(ids, 1)));
    double t = 1.0;
    EXPECT_GT(FailEachAllocation([&] {
                  ComputeAllEvents(t += 0.03);
                  EXPECT_LE(GetPelloraHapticFrame(ids, 1, frame.data()), static_cast<int>(frame.size()));
                  TransientsPlayedOnThoseBodyparts(2, ids, 1);
              }),
              0);
    EXPECT_EQ(FailEachAllocation([] { Quit(); }), 0);
}

// Once running, the frame loop of the backend and the provider allocates nothing in the engine.
TEST_F(Engine, FramesAllocateNothingOnceRunning)
{
    ASSERT_EQ(AddDevice(DeviceText({BodyPartJson(212, 2, 2, 2, 3, 1), BodyPartJson(112, 1, 1)}).c_str()), 2);
    double amplitudes[] = {0.0, 1.0, 1.0, 0.5};
    const double transients[] = {0.01, 1.0, 0.0, 0.2, 0.5, 0.0};
    ASSERT_EQ(AddParametricEffect(amplitudes, 4, nullptr, 0, 50.0, 300.0, transients, 6, true), 0);
    const Vossa::Command all{1, 0, 0};
    AddTargetToEventMarshal(0, &all, 1);
    SetEventLoop(0, -1);
    PlayEvent(0, -1.0, 0.0, 0.0);
    const int ids[] = {212, 112};
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(GetFrameSize(ids, 2)));
    double t = 1.0;
    for (int warmUp = 0; warmUp < 5; ++warmUp, t += 0.03) {
        ComputeAllEvents(t);
        ASSERT_GT(GetPelloraHapticFrame(ids, 2, frame.data()), 0);
    }
    const long before = AllocationCount();
    for (int k = 0; k < 40; ++k, t += 0.03) {
        ComputeAllEvents(t);
        GetPelloraHapticFrame(ids, 2, frame.data());
    }
    EXPECT_EQ(AllocationCount() - before, 0);
}

} // namespace
