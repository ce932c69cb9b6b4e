/*
 * Holds the one SimulatedSdk and its work: picking and reading a device set when a root opens,
 * arming scripted arrivals and removals once a callback is registered, reporting them on the
 * SdkThread or inside GetDevices and RegisterCallback, and recording each sent frame in memory and
 * in an optional, size-bounded capture file. Roots are counted: each OpenRoot replaces the device
 * list, and closing the last root drops the callback, the scheduled work and the open file.
 * Control calls let a test declare sets, add devices, force reports and read back frames and the
 * call log. LogCall and Apply lock m_mutex themselves, and SdkThread::Stop waits for tasks that
 * do, so all three run with it released.
 */
#include "SimulatedSdk.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <utility>

namespace MvSim {

namespace {

// Start of the default capture clock: frame times are milliseconds since the library's statics
// were initialised.
const auto kLoaded = std::chrono::steady_clock::now();
// Ceiling and default for frames kept in memory; it also keeps the int returned by CapturedFrames
// in range.
constexpr std::size_t kMaxFramesHeld = 65536;
// Far beyond any capture a test or a run writes; keeps the arithmetic away from overflow.
constexpr std::uint64_t kMaxCaptureBytes = std::uint64_t(1) << 50;
// LogCall stops appending once a line would bring the log to 1048576 characters.
constexpr std::size_t kMaxCallLog = 1 << 20;

// The instance lives in static storage: the teardown below destroys it when the library's statics
// go while no root exists. Otherwise the host still holds a root that it destroys later (a
// plug-in's global, at process exit), and the last root to close destroys the instance then.
alignas(SimulatedSdk) unsigned char g_storage[sizeof(SimulatedSdk)];
SimulatedSdk* g_instance = nullptr;
bool g_staticsGone = false;

void DestroyInstance()
{
    g_instance->~SimulatedSdk();
    g_instance = nullptr;
}

struct Teardown {
    ~Teardown()
    {
        // g_instance is null when Instance was never called, and then nothing is destroyed.
        if (g_instance && g_instance->LiveRoots() == 0)
            DestroyInstance();
        else
            g_staticsGone = true;
    }
} g_teardown;

void Warn(const std::string& message)
{
    std::fprintf(stderr, "MvPellora (simulated): %s\n", message.c_str());
    // Flushed at once, so the reason is on stderr before the failing call returns.
    std::fflush(stderr);
}

bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    // An empty file reads as empty text and succeeds; only a hard read error (badbit) fails.
    return !in.bad();
}

bool FileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

std::string FolderOf(const std::string& path)
{
    // For C:\sets\a.json the folder is C:\sets; a bare file name gives an empty folder.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string EnvironmentText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// A whole decimal number from 0 to most in an environment variable; fallback when it is not set,
// and with a warning when it is not such a number.
std::uint64_t EnvironmentCount(const char* name, std::uint64_t most, std::uint64_t fallback)
{
    const std::string text = EnvironmentText(name);
    if (text.empty())
        return fallback;
    std::uint64_t value = 0;
    // Nineteen digits stay below 2^64, so value cannot wrap; "120" gives 120, while "-1", "12a" or
    // twenty digits warn and fall back.
    bool fits = text.size() <= 19;
    for (char c : text) {
        fits = fits && c >= '0' && c <= '9';
        if (fits)
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (fits && value <= most)
        return value;
    Warn(std::string(name) + " is not a number from 0 to " + std::to_string(most) + ": " + text + " (ignored)");
    return fallback;
}

} // namespace

SimulatedSdk& SimulatedSdk::Instance()
{
    // A function-local static is initialised once, even under concurrent first calls; placement in
    // g_storage means no automatic destructor runs, leaving the end to Teardown or CloseRoot.
    static SimulatedSdk* const made = (g_instance = new (g_storage) SimulatedSdk());
    return *made;
}

// Frames are held up to the ceiling until a root's OpenCaptureFile sets the configured count.
SimulatedSdk::SimulatedSdk() : m_framesHeld(kMaxFramesHeld) {}

SimulatedSdk::~SimulatedSdk()
{
    // The thread stops first, because its pending tasks call Apply on this object.
    m_thread.Stop();
    if (m_captureFile)
        std::fclose(m_captureFile);
}

void SimulatedSdk::SetDllPath(std::string folder)
{
    // LogCall takes m_mutex itself, so it runs before the lock; std::mutex is not recursive.
    LogCall("SetDLLPath " + folder);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dllPath = std::move(folder);
}

bool SimulatedSdk::OpenRoot()
{
    LogCall("GetMvPellora");
    std::optional<DeviceSet> declared;
    std::string dllPath;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied, not moved: the declared set stays for every later root, and each root gets its
        // own devices.
        declared = m_declared;
        dllPath = m_dllPath;
    }

    // Files are read without the lock.
    std::optional<DeviceSet> set = std::move(declared);
    if (!set) {
        std::string path = EnvironmentText("VORNEL_MVPELLORA_DEVICES");
        if (path.empty() && !dllPath.empty() && FileExists(dllPath + "/SimulatedDevices.json"))
            path = dllPath + "/SimulatedDevices.json";
        if (path.empty()) {
            set = DefaultDeviceSet();
        } else {
            std::string text;
            std::string error;
            if (!ReadFile(path, text)) {
                Warn("cannot read the device set " + path);
                // Failing before ++m_liveRoots keeps the count balanced, since SimulatedPellora
                // calls CloseRoot only after Open returned true.
                return false;
            }
            set = ReadDeviceSet(text, FolderOf(path), error);
            if (!set) {
                Warn(path + ": " + error);
                return false;
            }
        }
    }
    const std::string environmentCapture = EnvironmentText("VORNEL_MVPELLORA_CAPTURE");
    // An environment capture path overrides the set's. The byte limit defaults to 0, which never
    // rotates, and the frames held default to the ceiling.
    OpenCaptureFile(environmentCapture.empty() ? set->capture : environmentCapture,
                    EnvironmentCount("VORNEL_MVPELLORA_CAPTURE_MAX_BYTES", kMaxCaptureBytes, 0),
                    static_cast<std::size_t>(EnvironmentCount("VORNEL_MVPELLORA_FRAMES_HELD", kMaxFramesHeld, kMaxFramesHeld)));

    // A new root starts a new session: the previous one's scheduled changes and callback go.
    m_thread.Stop();
    // The old callback and devices move into these locals and are released when OpenRoot returns,
    // after the lock is gone, so their destructors may call into the SDK.
    std::shared_ptr<MvCallback> previous;
    std::vector<std::shared_ptr<SimulatedDevice>> previousDevices;
    {
        // Locked only after Stop returned, because Stop joins a thread whose Apply task may be
        // waiting for m_mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        previous = std::move(m_callback);
        previousDevices = std::move(m_devices);
        m_devices.clear();
        // New devices start unarmed, so the next RegisterCallback schedules their scripted
        // changes.
        for (DeviceScript& script : set->devices)
            m_devices.push_back(std::make_shared<SimulatedDevice>(*this, std::move(script)));
        m_getDevicesResult = set->getDevicesResult;
        m_pending.clear();
        // Each open counts: with two roots alive the devices belong to the newer one, and the
        // session ends only when both are closed.
        ++m_liveRoots;
    }
    return true;
}

void SimulatedSdk::CloseRoot()
{
    LogCall("~MvPellora");
    std::shared_ptr<MvCallback> callback;
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        last = m_liveRoots > 0 && --m_liveRoots == 0;
        if (last) {
            callback = std::move(m_callback);
            m_callback.reset();
            m_pending.clear();
        }
    }
    if (last) {
        m_thread.Stop();
        // Closed while no root exists (a frame sent meanwhile opens it again), so that the
        // file can be moved or removed.
        std::lock_guard<std::mutex> lock(m_captureMutex);
        if (m_captureFile)
            std::fclose(m_captureFile);
        m_captureFile = nullptr;
    }
    callback.reset(); // the user's object may go now, outside the lock
    // The hook runs after every close, last or not, with no lock held.
    RunRootDestroyedHook();
    if (last && g_staticsGone)
        DestroyInstance(); // nothing may touch this object any more
}

HRESULT SimulatedSdk::GetDevices(SdkDeviceList& devices)
{
    LogCall("GetDevices");
    // Changes queued for GetDevices are applied and reported first, so the returned list already
    // reflects them.
    RunDuring(During::GetDevices);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A scripted failure leaves the caller's list untouched; any success code, S_FALSE included,
    // is returned as scripted.
    if (FAILED(m_getDevicesResult))
        return m_getDevicesResult;
    devices.clear();
    for (const auto& device : m_devices)
        if (device->m_present)
            devices.push_back(device);
    return m_getDevicesResult;
}

HRESULT SimulatedSdk::RegisterCallback(std::shared_ptr<MvCallback> callback)
{
    LogCall("RegisterCallback");
    if (!callback)
        return E_FAIL;
    std::shared_ptr<MvCallback> previous;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        previous = std::exchange(m_callback, std::move(callback));
        std::vector<SimulatedDevice*> unarmed;
        // Only unarmed devices are armed, so registering again does not schedule their changes
        // twice.
        for (const auto& device : m_devices)
            if (!device->m_armed)
                unarmed.push_back(device.get());
        ArmLocked(unarmed);
    }
    previous.reset();
    // In-call changes run after the lock is released, because Apply takes it and then calls the
    // new callback.
    RunDuring(During::RegisterCallback);
    return S_OK;
}

void SimulatedSdk::ArmLocked(const std::vector<SimulatedDevice*>& devices)
{
    // Changes due at the same moment reach the callback in one list, arrivals first.
    std::map<std::pair<int, Change>, std::vector<std::string>> timed;
    // Keys sort by milliseconds, then Arrive before Leave. For example, A and B arriving at 100
    // and A leaving at 300 give Apply({A,B}, Arrive) at 100 ms and Apply({A}, Leave) at 300 ms.
    for (SimulatedDevice* device : devices) {
        const DeviceScript& script = device->Script();
        device->m_armed = true;
        for (int ms : script.arriveAfterMs)
            timed[{ms, Change::Arrive}].push_back(script.id);
        for (int ms : script.leaveAfterMs)
            timed[{ms, Change::Leave}].push_back(script.id);
        if (script.arriveDuring != During::Never)
            m_pending.push_back({script.id, Change::Arrive, script.arriveDuring});
        if (script.leaveDuring != During::Never)
            m_pending.push_back({script.id, Change::Leave, script.leaveDuring});
    }
    const auto now = SdkThread::Clock::now();
    for (auto& [when, ids] : timed) {
        const Change change = when.second;
        // The task holds this; the destructor's m_thread.Stop keeps tasks from outliving the
        // object.
        m_thread.Schedule(now + std::chrono::milliseconds(when.first),
                          [this, ids = std::move(ids), change] { Apply(ids, change); });
    }
}

void SimulatedSdk::RunDuring(During during)
{
    std::vector<Pending> due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->during == during) {
                due.push_back(std::move(*it));
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Consecutive changes of one kind go in one list.
    for (std::size_t i = 0; i < due.size();) {
        // Queue order is kept: Arrive A, Arrive B, Leave A, Arrive C give Apply({A,B}, Arrive),
        // then Apply({A}, Leave), then Apply({C}, Arrive).
        std::vector<std::string> ids;
        const Change change = due[i].change;
        for (; i < due.size() && due[i].change == change; ++i)
            ids.push_back(due[i].id);
        Apply(ids, change);
    }
}

void SimulatedSdk::Apply(const std::vector<std::string>& ids, Change change)
{
    SdkDeviceList list;
    std::shared_ptr<MvCallback> callback;
    std::string names;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& id : ids) {
            std::shared_ptr<SimulatedDevice> device = FindLocked(id);
            // Ids missing from the current device list, as after a new root, are skipped.
            if (!device)
                continue;
            device->m_present = change == Change::Arrive;
            list.push_back(device);
            names += (names.empty() ? "" : ",") + id;
        }
        // The copy keeps the callback alive through the call even if it is replaced or dropped
        // meanwhile.
        callback = m_callback;
    }
    if (list.empty())
        return;
    const std::string call = change == Change::Arrive ? "OnDevicesArrived " : "OnDevicesRemoved ";
    // Without a callback, presence still changes and the change is only logged.
    if (!callback) {
        LogCall(call + names + " (no callback)");
        return;
    }
    // An exception from the user's callback must not end the SDK's thread.
    try {
        const HRESULT hr = change == Change::Arrive ? callback->OnDevicesArrived(list) : callback->OnDevicesRemoved(list);
        LogCall(call + names + " -> " + HResultText(hr));
    } catch (...) {
        LogCall(call + names + " -> threw");
    }
}

std::shared_ptr<SimulatedDevice> SimulatedSdk::FindLocked(const std::string& id)
{
    for (const auto& device : m_devices)
        if (device->Script().id == id)
            return device;
    return nullptr;
}

void SimulatedSdk::OpenCaptureFile(const std::string& path, std::uint64_t maxBytes, std::size_t framesHeld)
{
    std::lock_guard<std::mutex> lock(m_captureMutex);
    m_captureMaxBytes = maxBytes;
    m_framesHeld = framesHeld;
    while (m_frames.size() > m_framesHeld)
        m_frames.pop_front();
    // The same path keeps the open file and its byte count. An empty path turns file capture off,
    // since Capture opens only a non-empty path.
    if (path == m_capturePath)
        return;
    if (m_captureFile)
        std::fclose(m_captureFile);
    m_captureFile = nullptr;
    m_capturePath = path; // opened by the first frame
}

void SimulatedSdk::Capture(const std::string& id, HRESULT result, bool threw, std::vector<std::uint8_t> bytes)
{
    CapturedFrame frame;
    // The system clock in microseconds is shared with other processes: latency measurements
    // compare it with the time a command was written.
    static const bool systemClock = EnvironmentText("VORNEL_MVPELLORA_CAPTURE_CLOCK") == "system-us";
    if (systemClock)
        frame.ms = std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
    else
        frame.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kLoaded).count();
    frame.deviceId = id;
    frame.result = result;
    frame.threw = threw;
    frame.bytes = std::move(bytes);
    const std::string line = FormatCaptureLine(frame);

    std::lock_guard<std::mutex> lock(m_captureMutex);
    if (!m_captureFile && !m_capturePath.empty())
        OpenCaptureLocked("ab");
    // m_captureBytes > 0 lets a line longer than the limit still go into an empty file. With a
    // 1000-byte limit, 950 bytes written and an 80-byte line, 1030 exceeds the limit and the file
    // rotates first.
    if (m_captureFile && m_captureMaxBytes > 0 && m_captureBytes > 0 && m_captureBytes + line.size() > m_captureMaxBytes)
        RotateCaptureLocked();
    // After a failed open or rotation, m_captureFile stays null and the frame is kept only in
    // memory.
    if (m_captureFile) {
        std::fputs(line.c_str(), m_captureFile);
        std::fflush(m_captureFile); // a test follows the file while the program runs
        m_captureBytes += line.size();
    }
    // A count of 0 keeps no frames in memory, while the file still gets every line.
    if (m_framesHeld == 0)
        return;
    m_frames.push_back(std::move(frame));
    while (m_frames.size() > m_framesHeld)
        m_frames.pop_front();
}

void SimulatedSdk::OpenCaptureLocked(const char* mode)
{
    m_captureFile = std::fopen(m_capturePath.c_str(), mode);
    if (!m_captureFile) {
        Warn("cannot open the capture file " + m_capturePath);
        // Clearing the path stops later frames from retrying the open and warning each time.
        m_capturePath.clear();
        return;
    }
    // A file appended to may hold an earlier run's frames: they count towards its size (one too
    // large to tell is taken as full).
    std::fseek(m_captureFile, 0, SEEK_END);
    const long size = std::ftell(m_captureFile);
    // kMaxCaptureBytes is at least any limit EnvironmentCount allows, so a positive limit rotates
    // the file on the next frame.
    m_captureBytes = size >= 0 ? static_cast<std::uint64_t>(size) : kMaxCaptureBytes;
}

void SimulatedSdk::RotateCaptureLocked()
{
    std::fclose(m_captureFile);
    m_captureFile = nullptr;
    const std::string previous = m_capturePath + ".1";
    // The old "<path>.1" is removed first, because std::rename may fail when the target exists.
    std::remove(previous.c_str());
    // A file that cannot be moved (held open elsewhere) starts again empty: the bound holds.
    OpenCaptureLocked(std::rename(m_capturePath.c_str(), previous.c_str()) == 0 ? "ab" : "wb");
}

void SimulatedSdk::LogCall(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A line that would reach the limit is dropped; shorter later lines may still fit.
    if (m_callLog.size() + line.size() < kMaxCallLog)
        m_callLog += line + "\n";
}

void SimulatedSdk::Reset()
{
    // Roots, devices, the callback, the DLL folder and the capture file stay as they are; the rest
    // of the test state goes.
    m_thread.Stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_declared.reset();
        m_pending.clear();
        m_callLog.clear();
        m_rootHook = nullptr;
        m_rootHookContext = nullptr;
    }
    ClearCapture();
}

bool SimulatedSdk::Declare(const std::string& setJson)
{
    std::string error;
    std::optional<DeviceSet> set = ReadDeviceSet(setJson, std::string(), error);
    // A set that does not parse keeps the previously declared one; a parsed set takes effect at
    // the next OpenRoot.
    if (!set) {
        Warn("declared device set: " + error);
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_declared = std::move(set);
    return true;
}

int SimulatedSdk::AddDevice(const std::string& deviceJson)
{
    std::string error;
    std::optional<DeviceScript> script = ReadDeviceScript(deviceJson, error);
    // Returns -1 when the JSON does not parse, -2 when no root is open, and 0 otherwise.
    if (!script) {
        Warn("added device: " + error);
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_liveRoots == 0)
        return -2;
    auto device = std::make_shared<SimulatedDevice>(*this, std::move(*script));
    bool replaced = false;
    // Every device with the same id is replaced; holders of the old object keep it, but it is no
    // longer found or reported.
    for (auto& existing : m_devices)
        if (existing->Script().id == device->Script().id) {
            existing = device;
            replaced = true;
        }
    if (!replaced)
        m_devices.push_back(device);
    // With a callback the new device is armed now; otherwise the next RegisterCallback arms it.
    if (m_callback)
        ArmLocked({device.get()});
    return 0;
}

int SimulatedSdk::Report(const std::string& id, Change change, int how, int delayMs)
{
    // how 0 reports now on the caller's thread, 1 after delayMs on the SDK thread, 2 at the next
    // RegisterCallback and 3 at the next GetDevices. Errors are -2 for bad arguments, -3 for no
    // root, -1 for an unknown id and -4 for an immediate report without a callback.
    if (how < 0 || how > 3 || delayMs < 0)
        return -2;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_liveRoots == 0)
            return -3;
        if (!FindLocked(id))
            return -1;
        if (how == 0 && !m_callback)
            return -4;
        if (how >= 2) {
            m_pending.push_back({id, change, how == 2 ? During::RegisterCallback : During::GetDevices});
            return 0;
        }
    }
    if (how == 0)
        Apply({id}, change);
    else
        m_thread.Schedule(SdkThread::Clock::now() + std::chrono::milliseconds(delayMs),
                          [this, id, change] { Apply({id}, change); });
    return 0;
}

int SimulatedSdk::SetSendFrame(const std::string& id, HRESULT result, bool throws)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::shared_ptr<SimulatedDevice> device = FindLocked(id);
    if (!device)
        return -1;
    // The lock covers only the lookup; the device keeps its answer in atomics that SendFrame
    // reads.
    device->SetSendFrame(result, throws);
    return 0;
}

int SimulatedSdk::SetGetDevicesResult(HRESULT result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_liveRoots == 0)
        return -3;
    // The result lasts until the next OpenRoot, which sets it again from the device set.
    m_getDevicesResult = result;
    return 0;
}

int SimulatedSdk::CapturedFrames()
{
    std::lock_guard<std::mutex> lock(m_captureMutex);
    return static_cast<int>(m_frames.size());
}

std::optional<CapturedFrame> SimulatedSdk::CapturedFrameAt(int index)
{
    std::lock_guard<std::mutex> lock(m_captureMutex);
    if (index < 0 || static_cast<std::size_t>(index) >= m_frames.size())
        return std::nullopt;
    // Returns a copy; index 0 is the oldest frame still held.
    return m_frames[static_cast<std::size_t>(index)];
}

void SimulatedSdk::ClearCapture()
{
    std::lock_guard<std::mutex> lock(m_captureMutex);
    m_frames.clear();
}

std::string SimulatedSdk::CallLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callLog;
}

int SimulatedSdk::LiveRoots()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_liveRoots;
}

bool SimulatedSdk::HoldsCallback()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callback != nullptr;
}

int SimulatedSdk::PresentDevices()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int count = 0;
    for (const auto& device : m_devices)
        count += device->m_present ? 1 : 0;
    return count;
}

std::string SimulatedSdk::DllPath()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dllPath;
}

void SimulatedSdk::OnRootDestroyed(void (*hook)(void*), void* context)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rootHook = hook;
    m_rootHookContext = context;
}

void SimulatedSdk::RunRootDestroyedHook()
{
    void (*hook)(void*) = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hook = m_rootHook;
        context = m_rootHookContext;
    }
    // Called outside m_mutex, so the hook may call back into the SDK.
    if (hook)
        hook(context);
}

} // namespace MvSim
