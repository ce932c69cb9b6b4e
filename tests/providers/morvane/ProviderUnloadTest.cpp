// A process that ends without ProviderClean (the backend never calls it) releases the device
// handles before the SDK library goes.
#include "ProviderFixture.h"

#include <cstdlib>

namespace {

using namespace ProviderTests;

#if GTEST_HAS_DEATH_TEST
TEST(ProviderUnload, DeviceHandlesGoBeforeTheSdkLibrary)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FakeSdk& sdk = FakeSdk::Instance();
            sdk.Reset();
            Init();
            sdk.connected = {Device("A", Description({Part(212)}))};
            if (!ProviderInit() || !ProviderIsPresent())
                std::_Exit(2);
            sdk.Arrive({Device("B", Description({Part(112)}))}); // recorded, not yet applied
            exitOnLateRelease = true;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif

} // namespace
