#pragma once
// The simulated SDK's root object: a handle on the library's one SimulatedSdk, which it opens
// when made and closes when destroyed.
#include "providers/morvane/sdk/MvPellora.h"

namespace MvSim {

class SimulatedPellora final : public MvPellora {
public:
    SimulatedPellora() = default;
    ~SimulatedPellora() override;
    SimulatedPellora(const SimulatedPellora&) = delete;
    SimulatedPellora& operator=(const SimulatedPellora&) = delete;

    // Opens the session of this new root; false when its device set cannot be read.
    bool Open();

    HRESULT GetDevices(SdkDeviceList& devices) override;
    HRESULT RegisterCallback(std::shared_ptr<MvCallback> callback) override;

private:
    bool m_open = false;
};

} // namespace MvSim
