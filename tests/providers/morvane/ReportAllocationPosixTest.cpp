// Allocation failures while the SDK reports devices: the report being recorded may be lost, and
// nothing else. This program's operator new is replaced so that one allocation in turn fails; the
// other provider tests are a program of their own and keep the sanitizer's.
#include "ProviderFixture.h"

#include "providers/morvane/DeviceManager.h"
#include "tests/support/AllocationFailure.h"

namespace {

using namespace ProviderTests;
using Pellora::MorvaneProvider::DeviceManager;
using namespace TestSupport;

TEST_F(Provider, AnAllocationFailureWhileRecordingLosesThatReportOnly)
{
    const FakeDeviceSpec a = Device("A", Description({Part(212)}));
    const FakeDeviceSpec b = Device("B", Description({Part(112)}));
    const FakeDeviceSpec c = Device("C", Description({Part(216)}));
    const FakeDeviceSpec bAgain = Device("B", Description({Part(112), Part(116)}));
    // Nothing pending, and so much pending that recording the next report folds them first.
    for (const std::size_t pending : {std::size_t{0}, DeviceManager::kFoldThreshold}) {
        for (long n = 0;; ++n) {
            SCOPED_TRACE(testing::Message() << pending << " reports pending, allocation " << n << " fails");
            ProviderClean();
            sdk.Reset();
            ASSERT_TRUE(ProviderInit());
            const std::shared_ptr<MvCallback> callback = sdk.Callback();
            // A arrives, then C comes and goes again and again, gone at the end: a fold keeps A's
            // arrival and C's last removal.
            for (std::size_t report = 0; report < pending; ++report)
                ASSERT_EQ(report == 0 ? sdk.Arrive({a}) : report % 2 ? sdk.Leave({"C"}) : sdk.Arrive({c}), S_OK);
            const SdkDeviceList arrival = {MakeDevice(b)};
            PlantAllocationFailure(n);
            const HRESULT result = callback->OnDevicesArrived(arrival);
            const bool failed = ClearAllocationFailure();
            EXPECT_EQ(result, failed ? E_FAIL : S_OK);

            // B's next arrival registers when the first was lost, and is passed over when not.
            ASSERT_EQ(sdk.Arrive({bAgain}), S_OK);
            const int bIndex = pending ? 1 : 0; // after A when A was reported
            if (pending) {
                EXPECT_EQ(GetMaxFrameSize(0), 7);
            }
            EXPECT_EQ(GetMaxFrameSize(bIndex), result == S_OK ? 7 : 13);
            EXPECT_EQ(GetMaxFrameSize(bIndex + 1), -12);
            if (!failed)
                break; // the call allocated fewer times than n
        }
    }
}

} // namespace
