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

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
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

    // Any thread. Record the list for the next ApplyRecordedChanges; E_FAIL for an empty list, and
    // when memory ran out: for one device's report (that one is lost, the others are recorded), or
    // before any could be taken from the list (the whole list is lost).
    HRESULT OnDevicesArrived(const SdkDeviceList& devices) override;
    HRESULT OnDevicesRemoved(const SdkDeviceList& devices) override;

    // Applies the recorded reports in the order made: an arrival registers its device unless the id
    // is recorded, a removal erases the id. Leaves the same devices, and tells the engine the same
    // descriptions in the same order, as applying each report when made, unless the reports were
    // folded (see kFoldThreshold).
    void ApplyRecordedChanges();
    // How many reports wait for ApplyRecordedChanges.
    std::size_t PendingReportCount();

    // Reports kept as made before the first fold. A device set makes a few reports a frame and
    // every export applies them, so only a long stretch without exports reaches this; it bounds
    // what the reports hold meanwhile. A fold drops, per id, every report before its last removal
    // (the removal erases whatever they registered) and, of the arrivals after it, all but the
    // first kFirstArrivalsKept and the latest. The next fold comes at twice what is left (at least
    // kFoldThreshold). A fold leaves at most five reports per id, so what waits stays within
    // kFoldThreshold reports or ten per id reported, whichever is more. Once folded, the ids
    // registered are still those of applying every report in order unless all the kept arrivals of
    // an id fail to register where a dropped one would not; an id may be registered with a later
    // arrival's handle and description than in order, and the descriptions of dropped arrivals
    // never reach the engine.
    static constexpr std::size_t kFoldThreshold = 4096;
    static constexpr std::size_t kFirstArrivalsKept = 3;

    // Describes the device to the engine (also when its id is recorded already) and records it
    // under its id unless the id is recorded; false when it was skipped (no device handle, no
    // description, or one the registry cannot read).
    bool Register(const std::shared_ptr<SdkDevice>& device);

    bool Empty() const { return m_devices.empty(); }
    // The record at position index in id order; null when there is none.
    const DeviceRecord* RecordAt(int index) const;

    // Sends every device with a frame its frame; an exception from a device ends the walk.
    void RenderHaptics();
    // Sends each device with a frame its frame until one refuses it or throws, copying the frame
    // of the index-th of them to out (at most its m_maxFrameSize bytes; out may be null): the size
    // of the last frame sent, -12 when none was, -11 when a device refused one, -1 when one threw.
    int RenderHapticsForDevice(std::uint8_t* out, int index);

    // Releases every device handle, recorded changes included.
    void Clear();

    // Ordered by id, byte-wise: the device order of every export.
    std::map<std::string, DeviceRecord> m_devices;

private:
    // One device of a reported list.
    struct Report {
        std::string id;
        std::shared_ptr<SdkDevice> device; // null for a removal
        bool arrived = false;
    };

    HRESULT Record(bool arrived, const SdkDeviceList& devices);
    // Folds m_reports (see kFoldThreshold), moving the dropped handles to released so that they die
    // outside the lock. Throws only std::bad_alloc, and then changes nothing.
    void Fold(std::vector<std::shared_ptr<SdkDevice>>& released);
    std::vector<Report> TakeReports();
    // Fills m_frame with the device's current frame; its length, or -1 when it has none.
    int BuildFrame(const DeviceRecord& record);

    std::mutex m_changesMutex;
    // Guarded by m_changesMutex: the reports in the order made, and the size that folds them.
    std::vector<Report> m_reports;
    std::size_t m_foldAt = kFoldThreshold;

    // Frame storage reused from frame to frame.
    std::vector<std::uint8_t> m_frame;
};

}} // namespace Pellora::MorvaneProvider
