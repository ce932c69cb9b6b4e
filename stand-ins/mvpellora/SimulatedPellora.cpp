/*
 * Forwards each root operation to the library's single SimulatedSdk. A root counts as open only
 * when Open succeeded, and only such a root closes its session when destroyed.
 */
#include "SimulatedPellora.h"

#include "SimulatedSdk.h"

namespace MvSim {

bool SimulatedPellora::Open()
{
    m_open = SimulatedSdk::Instance().OpenRoot();
    return m_open;
}

SimulatedPellora::~SimulatedPellora()
{
    if (m_open)
        SimulatedSdk::Instance().CloseRoot();
}

HRESULT SimulatedPellora::GetDevices(SdkDeviceList& devices)
{
    return SimulatedSdk::Instance().GetDevices(devices);
}

HRESULT SimulatedPellora::RegisterCallback(std::shared_ptr<MvCallback> callback)
{
    return SimulatedSdk::Instance().RegisterCallback(std::move(callback));
}

} // namespace MvSim
