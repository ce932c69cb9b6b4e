#pragma once
// One registered device: its haptic side, the body parts its description names and the frame size
// the engine gave those body parts when the device was registered.
#include "providers/morvane/sdk/MvPellora.h"

#include <memory>
#include <vector>

namespace Pellora { namespace MorvaneProvider {

struct DeviceRecord {
    std::shared_ptr<SdkHapticDevice> m_hapticDevice;
    // The "BodypartID" values of the description, in document order.
    std::vector<int> m_bodyParts;
    // GetFrameSize of m_bodyParts at registration, in bytes (-1 when the engine was not initialised).
    int m_maxFrameSize = 0;
};

}} // namespace Pellora::MorvaneProvider
