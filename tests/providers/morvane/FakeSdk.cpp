/*
 * Stands in for the haptics library that the provider loads through LoadHapticsApi. Load hands out
 * a FakeRoot: its GetDevices builds fake devices from the connected specs, and its
 * RegisterCallback stores the provider's callback and can start a thread that keeps reporting
 * arrivals and departures. Tests push devices in with Arrive and take them out with Leave through
 * that stored callback, then read back the descriptions and frames the devices saw; one mutex
 * guards the callback and both records. libraryLoaded runs from Load until the root is destroyed,
 * and any handle released outside that span is counted or ends the process. Reset puts the shared
 * singleton back to its defaults between tests.
 */
#include "FakeSdk.h"

#include "providers/morvane/LoadHapticsApi.h"

#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace ProviderTests {

// Set by a successful Load and cleared at the end of the FakeRoot destructor.
std::atomic<bool> libraryLoaded{false};
// Counts device and haptic handles that were destroyed while no library was loaded.
std::atomic<int> handlesReleasedAfterUnload{0};
// When set, such a late release ends the process at once with status 3 instead of counting it;
// _Exit runs no destructors or atexit handlers.
std::atomic<bool> exitOnLateRelease{false};

namespace {

void NoteRelease()
{
    if (libraryLoaded)
        return;
    if (exitOnLateRelease)
        std::_Exit(3);
    ++handlesReleasedAfterUnload;
}

class FakeHapticDevice : public SdkHapticDevice {
public:
    explicit FakeHapticDevice(FakeDeviceSpec spec) : m_spec(std::move(spec)) {}
    ~FakeHapticDevice() override { NoteRelease(); }
    HRESULT GetMetaData(std::string& description) override
    {
        ++FakeSdk::Instance().metaDataCalls;
        // Only a successful status writes and records the description; a failing one leaves the
        // caller's string as it was. metaDataCalls counts every call either way.
        if (SUCCEEDED(m_spec.metaData)) {
            description = m_spec.description;
            FakeSdk::Instance().RecordDescribed(description);
        }
        return m_spec.metaData;
    }
    HRESULT Start() override { return S_OK; }
    HRESULT Stop() override { return S_OK; }
    HRESULT SendFrame(std::vector<std::uint8_t> frame) override
    {
        // Throw raises an exception, Refuse returns E_FAIL and records nothing, and Accept records
        // the frame under the device's id.
        if (m_spec.sending == Sending::Throw)
            throw std::runtime_error("device gone");
        if (m_spec.sending == Sending::Refuse)
            return E_FAIL;
        FakeSdk::Instance().RecordFrame(m_spec.id, std::move(frame));
        return S_OK;
    }

private:
    const FakeDeviceSpec m_spec;
};

class FakeDevice : public SdkDevice {
public:
    // The haptic device is made once from the same spec, and GetHapticDevice returns that same
    // shared instance every time.
    explicit FakeDevice(const FakeDeviceSpec& spec) : m_id(spec.id), m_haptic(std::make_shared<FakeHapticDevice>(spec))
    {
    }
    ~FakeDevice() override { NoteRelease(); }
    std::string GetId() override { return m_id; }
    std::shared_ptr<SdkHapticDevice> GetHapticDevice() override { return m_haptic; }

private:
    const std::string m_id;
    const std::shared_ptr<SdkHapticDevice> m_haptic;
};

class FakeRoot : public MvPellora {
public:
    ~FakeRoot() override
    {
        // The churner is stopped and joined before the callback is dropped, so it cannot report
        // through a callback that is going away. libraryLoaded is cleared last, so any handle
        // released after the root counts as late.
        m_stop = true;
        if (m_churner.joinable())
            m_churner.join();
        FakeSdk::Instance().SetCallback(nullptr);
        libraryLoaded = false; // the library goes right after its root
    }
    HRESULT GetDevices(SdkDeviceList& devices) override
    {
        FakeSdk& sdk = FakeSdk::Instance();
        // The hook runs before the result is checked, so a test can act during enumeration even
        // when enumeration then fails.
        if (sdk.duringGetDevices)
            sdk.duringGetDevices();
        if (FAILED(sdk.devicesResult))
            return sdk.devicesResult;
        for (const FakeDeviceSpec& spec : sdk.connected)
            devices.push_back(MakeDevice(spec));
        return S_OK;
    }
    HRESULT RegisterCallback(std::shared_ptr<MvCallback> callback) override
    {
        FakeSdk& sdk = FakeSdk::Instance();
        sdk.SetCallback(std::move(callback));
        if (sdk.duringRegisterCallback)
            sdk.duringRegisterCallback();
        // At most one churner runs per root. It gets a copy of the churn specs taken at this
        // moment, so later changes to sdk.churn do not reach it.
        if (!sdk.churn.empty() && !m_churner.joinable())
            m_churner = std::thread([this, specs = sdk.churn] { Churn(specs); });
        return S_OK;
    }

private:
    void Churn(const std::vector<FakeDeviceSpec>& specs)
    {
        FakeSdk& sdk = FakeSdk::Instance();
        unsigned step = 0;
        while (!m_stop) {
            // A budget of -1, the value Reset sets, means unlimited; 0 pauses the thread. A
            // positive budget is spent one report at a time, and a failed exchange just yields and
            // tries again.
            int budget = sdk.churnBudget;
            if (budget == 0 || (budget > 0 && !sdk.churnBudget.compare_exchange_weak(budget, budget - 1))) {
                std::this_thread::yield();
                continue;
            }
            // With three specs, steps 0, 1 and 2 pick specs 0, 1 and 2, and step 3 picks (21+1)%3
            // = 1. specs is never empty here, because the thread starts only when churn is not
            // empty.
            const FakeDeviceSpec& spec = specs[(step * 7u + step / 3u) % specs.size()];
            if (step % 3u == 2u)
                sdk.Leave({spec.id});
            else
                sdk.Arrive({spec});
            // The count includes reports that failed for lack of a callback.
            ++sdk.churnReports;
            ++step;
            std::this_thread::yield();
        }
    }

    std::atomic<bool> m_stop{false};
    std::thread m_churner;
};

} // namespace

std::shared_ptr<SdkDevice> MakeDevice(const FakeDeviceSpec& spec)
{
    return std::make_shared<FakeDevice>(spec);
}

FakeSdk& FakeSdk::Instance()
{
    // Never destroyed: device handles may still be released while the process ends.
    static FakeSdk* sdk = new FakeSdk;
    return *sdk;
}

void FakeSdk::Reset()
{
    connected.clear();
    loadResult = S_OK;
    devicesResult = S_OK;
    duringRegisterCallback = nullptr;
    duringGetDevices = nullptr;
    churn.clear();
    loads = 0;
    metaDataCalls = 0;
    churnReports = 0;
    churnBudget = -1;
    SetCallback(nullptr);
    ClearSent();
    // SetCallback and ClearSent each lock m_mutex themselves, so they must run before this lock is
    // taken; std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_described.clear();
}

HRESULT FakeSdk::Arrive(const std::vector<FakeDeviceSpec>& devices)
{
    // Returns E_FAIL when no callback is registered. Otherwise it returns the callback's own
    // result for a list of freshly made devices.
    const std::shared_ptr<MvCallback> callback = Callback();
    if (!callback)
        return E_FAIL;
    SdkDeviceList list;
    for (const FakeDeviceSpec& spec : devices)
        list.push_back(MakeDevice(spec));
    return callback->OnDevicesArrived(list);
}

HRESULT FakeSdk::Leave(const std::vector<std::string>& ids)
{
    const std::shared_ptr<MvCallback> callback = Callback();
    if (!callback)
        return E_FAIL;
    SdkDeviceList list;
    for (const std::string& id : ids)
        list.push_back(MakeDevice(FakeDeviceSpec{id, "", S_OK, Sending::Accept}));
    return callback->OnDevicesRemoved(list);
}

std::vector<SentFrame> FakeSdk::Sent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A copy is returned, so the caller can read it without holding the lock.
    return m_sent;
}

void FakeSdk::ClearSent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent.clear();
}

HRESULT FakeSdk::Load(std::unique_ptr<MvPellora>& owner)
{
    // Any failing loadResult gives E_FAIL and leaves owner, loads and libraryLoaded as they were.
    if (FAILED(loadResult))
        return E_FAIL;
    ++loads;
    libraryLoaded = true;
    owner = std::make_unique<FakeRoot>();
    return S_OK;
}

void FakeSdk::SetCallback(std::shared_ptr<MvCallback> callback)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callback.swap(callback);
    }
    // The previous callback is released here, outside the lock: it may take the registry with it.
}

std::shared_ptr<MvCallback> FakeSdk::Callback()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callback;
}

std::vector<std::string> FakeSdk::Described()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_described;
}

void FakeSdk::RecordDescribed(const std::string& description)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_described.push_back(description);
}

void FakeSdk::RecordFrame(const std::string& id, std::vector<std::uint8_t> bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent.push_back(SentFrame{id, std::move(bytes)});
}

} // namespace ProviderTests

HRESULT LoadHapticsApi(std::unique_ptr<MvPellora>& owner)
{
    // Every library load the provider makes goes to the one FakeSdk singleton.
    return ProviderTests::FakeSdk::Instance().Load(owner);
}
