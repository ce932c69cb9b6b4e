#pragma once
// The simulated SDK's state, one per loaded library: the device set of the current root, the
// registered callback, scheduled arrivals and removals, the frame capture and the call log.
//
// Locks: m_mutex, then m_captureMutex; neither is ever held while the user's callback runs, so
// the callback may call straight back into the SDK (devices, GetDevices, even another root).
#include "CaptureLine.h"
#include "DeviceSet.h"
#include "SdkThread.h"
#include "SimulatedDevice.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace MvSim {

enum class Change { Arrive, Leave };

class SimulatedSdk {
public:
    // Made on first use. When the library's statics go while a root still exists (a host that
    // never released its root destroys it after them, at exit), the last root closed destroys it.
    static SimulatedSdk& Instance();
    SimulatedSdk();
    ~SimulatedSdk();
    SimulatedSdk(const SimulatedSdk&) = delete;
    SimulatedSdk& operator=(const SimulatedSdk&) = delete;

    // Entry points.
    void SetDllPath(std::string folder);
    // A new root with a fresh set of devices: the declared set, else VORNEL_MVPELLORA_DEVICES,
    // else "SimulatedDevices.json" in the SetDLLPath folder, else the built-in wearables. False
    // (the reason on stderr) when the chosen set cannot be read.
    bool OpenRoot();
    void CloseRoot();

    // Root operations.
    HRESULT GetDevices(SdkDeviceList& devices);
    HRESULT RegisterCallback(std::shared_ptr<MvCallback> callback);

    // Device operations.
    void Capture(const std::string& id, HRESULT result, bool threw, std::vector<std::uint8_t> bytes);
    void LogCall(const std::string& line);

    // Control.
    void Reset();
    bool Declare(const std::string& setJson);
    int AddDevice(const std::string& deviceJson);
    int Report(const std::string& id, Change change, int how, int delayMs);
    int SetSendFrame(const std::string& id, HRESULT result, bool throws);
    int SetGetDevicesResult(HRESULT result);
    int CapturedFrames();
    std::optional<CapturedFrame> CapturedFrameAt(int index);
    void ClearCapture();
    std::string CallLog();
    int LiveRoots();
    bool HoldsCallback();
    int PresentDevices();
    std::string DllPath();
    void OnRootDestroyed(void (*hook)(void*), void* context);
    void RunRootDestroyedHook();

private:
    struct Pending {
        std::string id;
        Change change;
        During during;
    };

    std::shared_ptr<SimulatedDevice> FindLocked(const std::string& id);
    // Schedules the devices' timed changes, counted from now (changes due together are reported
    // in one call), and queues their changes inside root calls; needs the lock.
    void ArmLocked(const std::vector<SimulatedDevice*>& devices);
    // Applies a change and reports it through the callback, outside the lock.
    void Apply(const std::vector<std::string>& ids, Change change);
    // Runs the changes armed for a root call, on the caller's thread.
    void RunDuring(During during);
    // The capture file (opened by the first frame), the size at which it is moved to "<path>.1"
    // (0: never) and how many recent frames are kept in memory.
    void OpenCaptureFile(const std::string& path, std::uint64_t maxBytes, std::size_t framesHeld);
    // Need m_captureMutex.
    void OpenCaptureLocked(const char* mode);
    void RotateCaptureLocked();

    std::mutex m_mutex;
    std::string m_dllPath;
    std::optional<DeviceSet> m_declared;
    std::vector<std::shared_ptr<SimulatedDevice>> m_devices; // of the current root, in set order
    HRESULT m_getDevicesResult = S_OK;
    std::shared_ptr<MvCallback> m_callback;
    std::vector<Pending> m_pending; // changes waiting for RegisterCallback or GetDevices
    int m_liveRoots = 0;
    std::string m_callLog;
    void (*m_rootHook)(void*) = nullptr;
    void* m_rootHookContext = nullptr;
    SdkThread m_thread;

    std::mutex m_captureMutex;
    std::deque<CapturedFrame> m_frames;
    std::size_t m_framesHeld = 0;
    std::FILE* m_captureFile = nullptr;
    std::string m_capturePath;
    std::uint64_t m_captureBytes = 0; // in the open file
    std::uint64_t m_captureMaxBytes = 0;
};

} // namespace MvSim
