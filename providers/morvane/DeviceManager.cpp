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
        // Handles dropped here are released after the lock: their destructors are SDK code.
        std::vector<std::shared_ptr<SdkDevice>> dropped;
        dropped.reserve(3 * reported.size());
        std::lock_guard<std::mutex> lock(m_changesMutex);
        for (auto& report : reported) {
            auto found = m_pendingIndex.find(report.first);
            if (found == m_pendingIndex.end()) {
                found = m_pendingIndex.emplace(report.first, m_pending.size()).first;
                m_pending.push_back(PendingDevice{report.first, {}, false, 0, {}});
            }
            PendingDevice& pending = m_pending[found->second];
            const std::uint64_t order = m_reports++;
            if (!arrived) {
                pending.removed = true;
                pending.removalOrder = order;
                dropped.push_back(std::move(pending.afterRemoval.first));
                dropped.push_back(std::move(pending.afterRemoval.latest));
                pending.afterRemoval = ArrivalRun{};
                continue;
            }
            ArrivalRun& run = pending.removed ? pending.afterRemoval : pending.beforeRemoval;
            if (!run.first) {
                run.first = std::move(report.second);
                run.order = order;
            } else {
                dropped.push_back(std::move(run.latest));
                run.latest = std::move(report.second);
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

void DeviceManager::RegisterRun(const std::string& id, const ArrivalRun& run)
{
    if (!run.first || m_devices.find(id) != m_devices.end())
        return;
    if (!Register(run.first) && run.latest)
        Register(run.latest);
}

void DeviceManager::ApplyRecordedChanges()
{
    const std::vector<PendingDevice> pending = TakePending();
    // Every kept report in the order it was made, across ids, as the engine would have been told.
    struct Step {
        std::uint64_t order;
        const PendingDevice* device;
        int what; // 0 the run before any removal, 1 the last removal, 2 the run after it
    };
    std::vector<Step> steps;
    steps.reserve(3 * pending.size());
    for (const PendingDevice& device : pending) {
        if (device.beforeRemoval.first)
            steps.push_back(Step{device.beforeRemoval.order, &device, 0});
        if (device.removed)
            steps.push_back(Step{device.removalOrder, &device, 1});
        if (device.afterRemoval.first)
            steps.push_back(Step{device.afterRemoval.order, &device, 2});
    }
    std::sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.order < b.order; });
    for (const Step& step : steps) {
        const PendingDevice& device = *step.device;
        if (step.what == 0)
            RegisterRun(device.id, device.beforeRemoval);
        else if (step.what == 1)
            m_devices.erase(device.id);
        else
            RegisterRun(device.id, device.afterRemoval);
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
