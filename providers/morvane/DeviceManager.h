#pragma once
// The device registry, and the callback object the SDK reports arrivals and removals to.
//
// The SDK calls back on threads of its own, even from inside RegisterCallback or GetDevices, while
// the caller of the exports serialises its engine calls with a lock the provider cannot take. So
// the callbacks only record what happened, under m_changesMutex, and return; ApplyRecordedChanges,
// called at the start of every export on the caller's thread, registers and removes. Everything
// but the two callbacks runs on that thread alone, and m_changesMutex is never held across an SDK
// or engine call.
#include "providers/morvane/DeviceRecord.h"
#include "providers/morvane/sdk/MvPellora.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Pellora { namespace MorvaneProvider {

class DeviceManager : public MvCallback {
public:
    DeviceManager() = default;
    ~DeviceManager() override = default;
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    // Any thread. Record the list for the next ApplyRecordedChanges; E_FAIL for an empty list.
    HRESULT OnDevicesArrived(const SdkDeviceList& devices) override;
    HRESULT OnDevicesRemoved(const SdkDeviceList& devices) override;

    // Registers the arrivals not yet recorded and erases the removals, leaving the same devices as
    // applying every report in the order reported would.
    void ApplyRecordedChanges();
    // How many devices have reports waiting for ApplyRecordedChanges.
    std::size_t PendingDeviceCount();

    // Describes the device to the engine and records it under its id unless the id is recorded
    // already; false when it was skipped (no description, or one the registry cannot read).
    bool Register(const std::shared_ptr<SdkDevice>& device);

    bool Empty() const { return m_devices.empty(); }
    // The record at position index in id order; null when there is none.
    const DeviceRecord* RecordAt(int index) const;

    // Sends every device with a frame its frame; an exception from a device ends the walk.
    void RenderHaptics();
    // Sends every device with a frame its frame, copying the frame of the index-th of them to out
    // (at most its m_maxFrameSize bytes; out may be null): the size of the last frame sent, -12
    // when none was, -11 when a device refused one, -1 when a device threw.
    int RenderHapticsForDevice(std::uint8_t* out, int index);

    // Releases every device handle, recorded changes included.
    void Clear();

    // Ordered by id, byte-wise: the device order of every export.
    std::map<std::string, DeviceRecord> m_devices;

private:
    // What the reports about one device id since the last apply come to. Applied in order, they
    // register the first arrival that can be registered unless the id is recorded, erase the id at
    // a removal, and after the last removal register again; arrivals between two removals are
    // erased again before anything sees them. So per id: the run of arrivals before any removal,
    // the last removal and the run after it, each run as its first arrival and its latest (tried
    // when the first cannot be registered), whatever the SDK reports while no export runs.
    struct ArrivalRun {
        std::shared_ptr<SdkDevice> first;
        std::shared_ptr<SdkDevice> latest;
        std::uint64_t order = 0; // of the first, among all reports
    };
    struct PendingDevice {
        std::string id;
        ArrivalRun beforeRemoval;
        bool removed = false;
        std::uint64_t removalOrder = 0; // of the last removal
        ArrivalRun afterRemoval;
    };

    HRESULT Record(bool arrived, const SdkDeviceList& devices);
    std::vector<PendingDevice> TakePending();
    // Registers the run's first arrival, or its latest when the first cannot be, unless the id is
    // recorded.
    void RegisterRun(const std::string& id, const ArrivalRun& run);
    // Fills m_frame with the device's current frame; its length, or -1 when it has none.
    int BuildFrame(const DeviceRecord& record);

    std::mutex m_changesMutex;
    // Guarded by m_changesMutex: in order of each id's first report, and where each id stands.
    std::vector<PendingDevice> m_pending;
    std::map<std::string, std::size_t> m_pendingIndex;
    std::uint64_t m_reports = 0;

    // Frame storage reused from frame to frame.
    std::vector<std::uint8_t> m_frame;
};

}} // namespace Pellora::MorvaneProvider
