#pragma once
// The devices the simulated SDK plays, read from a small JSON document (see README.md): who they
// are, what they describe themselves as, and how they misbehave.
#include "providers/morvane/sdk/MvPellora.h"

#include <optional>
#include <string>
#include <vector>

namespace MvSim {

// When a device arrives or leaves on the calling thread, inside one of the root's calls.
enum class During { Never, RegisterCallback, GetDevices };

struct DeviceScript {
    std::string id;
    std::string description; // what GetMetaData hands out, unchanged
    bool present = true;     // listed by GetDevices before any arrival
    HRESULT metaDataResult = S_OK;
    HRESULT sendFrameResult = S_OK;
    bool sendFrameThrows = false;
    std::vector<int> arriveAfterMs; // on the SDK thread, after the callback is registered
    std::vector<int> leaveAfterMs;
    During arriveDuring = During::Never;
    During leaveDuring = During::Never;
};

struct DeviceSet {
    std::vector<DeviceScript> devices;
    HRESULT getDevicesResult = S_OK;
    std::string capture; // capture file named by the set; empty for none
};

// Reads a device-set document. Relative capture paths are taken from `folder` (may be empty).
// On failure returns nothing and says why in `error`.
std::optional<DeviceSet> ReadDeviceSet(const std::string& text, const std::string& folder, std::string& error);
// Reads one device object of the same format.
std::optional<DeviceScript> ReadDeviceScript(const std::string& text, std::string& error);

// The built-in set: one present, well-behaved device per built-in description, id = its name.
DeviceSet DefaultDeviceSet();

// An id fit for the capture file: not empty, no tab, CR or LF.
bool IsUsableDeviceId(const std::string& id);

} // namespace MvSim
