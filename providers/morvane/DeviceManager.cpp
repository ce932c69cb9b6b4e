#include "DeviceManager.h"

#include "engine/api/Vossa.h"
#include "providers/morvane/BodyPartIds.h"

#include <algorithm>

namespace Pellora { namespace MorvaneProvider {

HRESULT DeviceManager::OnDevicesArrived(const SdkDeviceList& devices)
{
    return Record(true, devices);
}

HRESULT DeviceManager::OnDevicesRemoved(const SdkDeviceList& devices)
{
    return Record(false, devices);
}

HRESULT DeviceManager::Record(bool arrived, const SdkDeviceList& devices)
{
    if (devices.empty())
        return E_FAIL;
    try {
        // Asked before the lock: the SDK's own code may do anything, calling back included.
        std::vector<std::pair<std::string, std::shared_ptr<SdkDevice>>> reported;
        reported.reserve(devices.size());
        for (const std::shared_ptr<SdkDevice>& device : devices) {
            if (!device)
                continue;
            try {
                reported.emplace_back(device->GetId(), device);
            } catch (...) {
                // A device that cannot tell its id is passed over.
            }
        }
        std::lock_guard<std::mutex> lock(m_changesMutex);
        for (auto& report : reported) {
            auto found = m_pendingIndex.find(report.first);
            if (found == m_pendingIndex.end()) {
                found = m_pendingIndex.emplace(report.first, m_pending.size()).first;
                m_pending.push_back(PendingDevice{report.first, nullptr, false, nullptr});
            }
            PendingDevice& pending = m_pending[found->second];
            if (!arrived) {
                pending.removed = true;
                pending.arrivalAfterRemoval.reset();
            } else if (!pending.removed) {
                if (!pending.firstArrival)
                    pending.firstArrival = std::move(report.second);
            } else if (!pending.arrivalAfterRemoval) {
                pending.arrivalAfterRemoval = std::move(report.second);
            }
        }
    } catch (...) {
        return E_FAIL; // out of memory: what was not recorded is lost
    }
    return S_OK;
}

std::vector<DeviceManager::PendingDevice> DeviceManager::TakePending()
{
    std::vector<PendingDevice> pending;
    std::lock_guard<std::mutex> lock(m_changesMutex);
    pending.swap(m_pending);
    m_pendingIndex.clear();
    return pending;
}

std::size_t DeviceManager::PendingDeviceCount()
{
    std::lock_guard<std::mutex> lock(m_changesMutex);
    return m_pending.size();
}

void DeviceManager::ApplyRecordedChanges()
{
    for (const PendingDevice& pending : TakePending()) {
        if (pending.firstArrival && m_devices.find(pending.id) == m_devices.end())
            Register(pending.firstArrival);
        if (pending.removed) {
            m_devices.erase(pending.id);
            if (pending.arrivalAfterRemoval)
                Register(pending.arrivalAfterRemoval);
        }
    }
}

bool DeviceManager::Register(const std::shared_ptr<SdkDevice>& device)
{
    if (!device)
        return false;
    try {
        DeviceRecord record;
        record.m_hapticDevice = device->GetHapticDevice();
        if (!record.m_hapticDevice)
            return false;
        std::string description;
        if (FAILED(record.m_hapticDevice->GetMetaData(description)))
            return false;
        // The engine reads the text itself, before and whatever the registry makes of it.
        AddDevice(description.c_str());
        if (!ReadBodyPartIds(description, record.m_bodyParts))
            return false;
        record.m_maxFrameSize = GetFrameSize(record.m_bodyParts.data(), static_cast<int>(record.m_bodyParts.size()));
        m_devices.emplace(device->GetId(), std::move(record));
        return true;
    } catch (...) {
        return false;
    }
}

const DeviceRecord* DeviceManager::RecordAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_devices.size())
        return nullptr;
    return &std::next(m_devices.begin(), index)->second;
}

int DeviceManager::BuildFrame(const DeviceRecord& record)
{
    // Registered while the engine was not initialised: never served.
    if (record.m_maxFrameSize <= 0)
        return -1;
    const int* ids = record.m_bodyParts.data();
    const int count = static_cast<int>(record.m_bodyParts.size());
    // The ids may hold more actuators now than at registration: a body part the engine refused
    // then may have been placed since by another device.
    const int size = std::max(record.m_maxFrameSize, GetFrameSize(ids, count));
    m_frame.assign(static_cast<std::size_t>(size), 0);
    return GetPelloraHapticFrame(ids, count, m_frame.data());
}

void DeviceManager::RenderHaptics()
{
    for (const auto& entry : m_devices) {
        const DeviceRecord& record = entry.second;
        const int length = BuildFrame(record);
        if (length > 0)
            record.m_hapticDevice->SendFrame(std::vector<std::uint8_t>(m_frame.begin(), m_frame.begin() + length));
    }
}

int DeviceManager::RenderHapticsForDevice(std::uint8_t* out, int index)
{
    int result = -12;
    int sent = 0;
    for (const auto& entry : m_devices) {
        const DeviceRecord& record = entry.second;
        const int length = BuildFrame(record);
        if (length <= 0)
            continue;
        if (sent == index && out != nullptr)
            std::copy_n(m_frame.begin(), std::min(length, record.m_maxFrameSize), out);
        HRESULT hr = S_OK;
        try {
            hr = record.m_hapticDevice->SendFrame(std::vector<std::uint8_t>(m_frame.begin(), m_frame.begin() + length));
        } catch (...) {
            return -1;
        }
        if (FAILED(hr))
            return -11;
        result = length;
        ++sent;
    }
    return result;
}

void DeviceManager::Clear()
{
    TakePending();
    m_devices.clear();
}

}} // namespace Pellora::MorvaneProvider
