/*
 * Answers a simulated device's calls from its DeviceScript. Metadata comes as scripted. Each sent
 * frame goes to the owning SimulatedSdk for capture before the scripted SendFrame answer is given,
 * and SetSendFrame may change that answer while frames are being sent.
 */
#include "SimulatedDevice.h"

#include "SimulatedSdk.h"

#include <stdexcept>

namespace MvSim {

SimulatedDevice::SimulatedDevice(SimulatedSdk& sdk, DeviceScript script)
    : m_present(script.present), m_sdk(sdk), m_script(std::move(script)), m_sendFrameResult(m_script.sendFrameResult),
      m_sendFrameThrows(m_script.sendFrameThrows)
{
}

HRESULT SimulatedDevice::GetMetaData(std::string& description)
{
    m_sdk.LogCall("GetMetaData " + m_script.id);
    if (FAILED(m_script.metaDataResult))
        return m_script.metaDataResult;
    description = m_script.description;
    return m_script.metaDataResult;
}

HRESULT SimulatedDevice::SendFrame(std::vector<std::uint8_t> frame)
{
    // Both answers are read once, so the captured record and the returned result or exception
    // agree even when SetSendFrame runs at the same time.
    const bool throws = m_sendFrameThrows.load();
    const HRESULT result = m_sendFrameResult.load();
    m_sdk.Capture(m_script.id, throws ? S_OK : result, throws, std::move(frame));
    if (throws)
        throw std::runtime_error("simulated SendFrame failure on " + m_script.id);
    return result;
}

void SimulatedDevice::SetSendFrame(HRESULT result, bool throws)
{
    m_sendFrameResult = result;
    m_sendFrameThrows = throws;
}

} // namespace MvSim
