#include "DeviceManager.h"

#include "engine/api/Vossa.h"
#include "providers/morvane/BodyPartIds.h"

#include <algorithm>
#include <new>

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
    bool lost = false;
    try {
        // Ids asked before the lock: the SDK's own code may do anything, calling back included.
        std::vector<Report> reported;
        reported.reserve(devices.size());
        for (const std::shared_ptr<SdkDevice>& device : devices) {
            if (!device)
                continue;
            try {
                reported.push_back(Report{device->GetId(), arrived ? device : nullptr, arrived});
            } catch (const std::bad_alloc&) {
                lost = true;
            } catch (...) {
                // A device that cannot tell its id is passed over.
            }
        }
        // Declared before the lock, so released after it: handle destructors are SDK code.
        std::vector<std::shared_ptr<SdkDevice>> released;
        std::lock_guard<std::mutex> lock(m_changesMutex);
        for (Report& report : reported) {
            try {
                if (m_reports.size() >= m_foldAt) {
                    Fold(released);
                    // Twice what is left: folding stays amortised O(1) a report.
                    m_foldAt = std::max(kFoldThreshold, 2 * m_reports.size());
                }
                m_reports.push_back(std::move(report));
            } catch (...) {
                lost = true; // out of memory: this report is lost, those recorded stand
            }
        }
    } catch (...) {
        return E_FAIL; // out of memory: nothing recorded
    }
    return lost ? E_FAIL : S_OK;
}

void DeviceManager::Fold(std::vector<std::shared_ptr<SdkDevice>>& released)
{
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    struct Reports {
        std::size_t lastRemoval = none;
        std::size_t arrivalsAfter = 0; // after the last removal
        std::size_t arrivalsSeen = 0;
    };
    // Everything allocated before anything moves, so a failure changes nothing.
    std::map<std::string, Reports> ids;
    for (std::size_t i = 0; i < m_reports.size(); ++i) {
        Reports& id = ids[m_reports[i].id];
        if (m_reports[i].arrived) {
            ++id.arrivalsAfter;
        } else {
            id.lastRemoval = i;
            id.arrivalsAfter = 0;
        }
    }
    std::vector<bool> keep(m_reports.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_reports.size(); ++i) {
        Reports& id = ids.find(m_reports[i].id)->second;
        if (!m_reports[i].arrived) {
            keep[i] = i == id.lastRemoval;
        } else if (id.lastRemoval == none || i > id.lastRemoval) {
            const std::size_t inRun = id.arrivalsSeen++;
            keep[i] = inRun < kFirstArrivalsKept || inRun + 1 == id.arrivalsAfter;
        }
        kept += keep[i] ? 1 : 0;
    }
    std::vector<Report> folded;
    folded.reserve(kept);
    released.reserve(released.size() + m_reports.size() - kept);
    for (std::size_t i = 0; i < m_reports.size(); ++i) {
        if (keep[i])
            folded.push_back(std::move(m_reports[i]));
        else if (m_reports[i].device)
            released.push_back(std::move(m_reports[i].device));
    }
    // What is left behind holds no handle.
    m_reports.swap(folded);
}

std::vector<DeviceManager::Report> DeviceManager::TakeReports()
{
    std::vector<Report> reports;
    std::lock_guard<std::mutex> lock(m_changesMutex);
    reports.swap(m_reports);
    m_foldAt = kFoldThreshold;
    return reports;
}

std::size_t DeviceManager::PendingReportCount()
{
    std::lock_guard<std::mutex> lock(m_changesMutex);
    return m_reports.size();
}

void DeviceManager::ApplyRecordedChanges()
{
    // Applied and released outside the lock: registering and the handles' destructors are SDK code.
    const std::vector<Report> reports = TakeReports();
    for (const Report& report : reports) {
        if (!report.arrived)
            m_devices.erase(report.id);
        else if (m_devices.find(report.id) == m_devices.end())
            Register(report.device);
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
    TakeReports();
    m_devices.clear();
}

}} // namespace Pellora::MorvaneProvider
