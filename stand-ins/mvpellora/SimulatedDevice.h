#pragma once
// One simulated device: both of the SDK's device interfaces in one object, so that the haptic
// side lives exactly as long as anyone holds either.
#include "DeviceSet.h"

#include <atomic>
#include <memory>

namespace MvSim {

class SimulatedSdk;

class SimulatedDevice final : public SdkDevice,
                              public SdkHapticDevice,
                              public std::enable_shared_from_this<SimulatedDevice> {
public:
    SimulatedDevice(SimulatedSdk& sdk, DeviceScript script);

    // SdkDevice
    std::string GetId() override { return m_script.id; }
    std::shared_ptr<SdkHapticDevice> GetHapticDevice() override { return shared_from_this(); }

    // SdkHapticDevice
    HRESULT GetMetaData(std::string& description) override;
    HRESULT Start() override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    // Captures the frame, then answers as scripted: an HRESULT, or an exception.
    HRESULT SendFrame(std::vector<std::uint8_t> frame) override;

    const DeviceScript& Script() const { return m_script; }
    void SetSendFrame(HRESULT result, bool throws);

    // Set by the SDK under its lock.
    bool m_present = false;
    bool m_armed = false; // its timed arrivals and removals are scheduled

private:
    SimulatedSdk& m_sdk; // the library's one instance; outlives every device
    const DeviceScript m_script;
    std::atomic<HRESULT> m_sendFrameResult;
    std::atomic<bool> m_sendFrameThrows;
};

} // namespace MvSim
