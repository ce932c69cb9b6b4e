#pragma once
// An in-test vendor SDK behind the provider's exports: LoadHapticsApi hands out its root. Tests
// script the devices it lists and how each behaves, make devices arrive and leave on any thread
// (also from inside RegisterCallback and GetDevices), and read back every frame sent. Device
// handles check that they are released while the "library" (the root) is still there.
#include "providers/morvane/sdk/MvPellora.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace ProviderTests {

enum class Sending { Accept, Refuse, Throw };

struct FakeDeviceSpec {
    std::string id;
    std::string description;
    HRESULT metaData = S_OK;
    Sending sending = Sending::Accept;
};

struct SentFrame {
    std::string id;
    std::vector<std::uint8_t> bytes;
    bool operator==(const SentFrame& other) const { return id == other.id && bytes == other.bytes; }
};

inline void PrintTo(const SentFrame& frame, std::ostream* out)
{
    *out << '"' << frame.id << "\" " << frame.bytes.size() << " bytes:";
    for (std::uint8_t b : frame.bytes)
        *out << ' ' << static_cast<int>(b);
}

// True from a successful LoadHapticsApi until its root is destroyed, as a library would be.
extern std::atomic<bool> libraryLoaded;
// Device handles released while no library was loaded: must stay 0.
extern std::atomic<int> handlesReleasedAfterUnload;
// Ends the process with code 3 at such a release instead of counting it (for exit-time checks).
extern std::atomic<bool> exitOnLateRelease;

class FakeSdk {
public:
    // The one SDK of the process (LoadHapticsApi reaches it); never destroyed.
    static FakeSdk& Instance();

    // Forgets the script, the reports and the frames; call while no root exists.
    void Reset();

    // Script, set on the test's thread before ProviderInit.
    std::vector<FakeDeviceSpec> connected; // what GetDevices lists, in order
    HRESULT loadResult = S_OK;
    HRESULT devicesResult = S_OK;
    std::function<void()> duringRegisterCallback; // run after the callback is stored
    std::function<void()> duringGetDevices;       // run before the list is made
    // When set, the root runs a thread from RegisterCallback until it is destroyed that makes
    // these devices arrive and leave without pause, as an SDK's own thread would.
    std::vector<FakeDeviceSpec> churn;
    // Reports the churning thread may still make (it waits at 0); below 0, no limit.
    std::atomic<int> churnBudget{-1};

    // Any thread: reports through the registered callback; E_FAIL when none is registered.
    HRESULT Arrive(const std::vector<FakeDeviceSpec>& devices);
    HRESULT Leave(const std::vector<std::string>& ids);

    std::vector<SentFrame> Sent();
    void ClearSent();
    // Every description handed out by GetMetaData, in the order read: what reached the engine.
    std::vector<std::string> Described();
    std::atomic<int> loads{0};
    std::atomic<int> metaDataCalls{0};
    std::atomic<int> churnReports{0};

    // The root's side.
    HRESULT Load(std::unique_ptr<MvPellora>& owner);
    void SetCallback(std::shared_ptr<MvCallback> callback);
    std::shared_ptr<MvCallback> Callback();
    void RecordFrame(const std::string& id, std::vector<std::uint8_t> bytes);
    void RecordDescribed(const std::string& description);

private:
    FakeSdk() = default;
    std::mutex m_mutex;
    std::shared_ptr<MvCallback> m_callback; // guarded by m_mutex
    std::vector<SentFrame> m_sent;          // guarded by m_mutex
    std::vector<std::string> m_described;   // guarded by m_mutex
};

std::shared_ptr<SdkDevice> MakeDevice(const FakeDeviceSpec& spec);

} // namespace ProviderTests
