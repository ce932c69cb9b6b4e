#include "SimulatedDevice.h"

#include "SimulatedSdk.h"

#include <stdexcept>

namespace MvSim {

SimulatedDevice::SimulatedDevice(SimulatedSdk& sdk, DeviceSpec spec)
    : m_present(spec.present), m_sdk(sdk), m_spec(std::move(spec)), m_sendFrameResult(m_spec.sendFrameResult),
      m_sendFrameThrows(m_spec.sendFrameThrows)
{
}

HRESULT SimulatedDevice::GetMetaData(std::string& description)
{
    m_sdk.LogCall("GetMetaData " + m_spec.id);
    if (FAILED(m_spec.metaDataResult))
        return m_spec.metaDataResult;
    description = m_spec.description;
    return m_spec.metaDataResult;
}

HRESULT SimulatedDevice::SendFrame(std::vector<std::uint8_t> frame)
{
    const bool throws = m_sendFrameThrows.load();
    const HRESULT result = m_sendFrameResult.load();
    m_sdk.Capture(m_spec.id, throws ? S_OK : result, throws, std::move(frame));
    if (throws)
        throw std::runtime_error("simulated SendFrame failure on " + m_spec.id);
    return result;
}

void SimulatedDevice::SetSendFrame(HRESULT result, bool throws)
{
    m_sendFrameResult = result;
    m_sendFrameThrows = throws;
}

} // namespace MvSim
