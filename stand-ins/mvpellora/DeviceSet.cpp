/*
 * Parses a device-set JSON document into a DeviceSet, and a lone device object into a
 * DeviceScript. Unknown keys and ill-typed values are rejected. Every reader helper reports a
 * fault by throwing SetError. ReadDeviceSet and ReadDeviceScript catch any exception at the top
 * and turn it into nothing plus a message in error. ReadDevice adds the device id to its messages
 * and derives present from the arrival settings when none is given. DefaultDeviceSet builds a set
 * from the built-in table without any parsing.
 */
#include "DeviceSet.h"

#include "DefaultDevices.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <stdexcept>

namespace MvSim {

namespace {

using nlohmann::json;

// Every fault of a document is reported through this, caught once at the top.
struct SetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A number (signed or as the unsigned 32-bit pattern), a hexadecimal text "0x...", or one of
// the names S_OK, S_FALSE, E_FAIL.
HRESULT ReadHResult(const json& value, const std::string& key)
{
    // Integers from INT32_MIN up to UINT32_MAX are accepted, so both -2147467259 and 2147500037
    // yield E_FAIL's 0x80004005.
    if (value.is_number_integer()) {
        const std::int64_t v = value.get<std::int64_t>();
        if (v >= INT32_MIN && v <= static_cast<std::int64_t>(UINT32_MAX))
            return static_cast<HRESULT>(static_cast<std::uint32_t>(v));
    } else if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (text == "S_OK")
            return S_OK;
        if (text == "S_FALSE")
            return S_FALSE;
        if (text == "E_FAIL")
            return E_FAIL;
        // The text must be "0x" or "0X" followed by one to eight hex digits, so stoul always gets
        // a value that fits 32 bits.
        const bool hex = text.size() > 2 && text.size() <= 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
                         std::all_of(text.begin() + 2, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (hex)
            return static_cast<HRESULT>(static_cast<std::uint32_t>(std::stoul(text.substr(2), nullptr, 16)));
    }
    throw SetError("\"" + key + "\" is not an HRESULT (a number, \"0x...\", S_OK, S_FALSE or E_FAIL)");
}

// One time or a list of times, in milliseconds, none negative.
std::vector<int> ReadTimes(const json& value, const std::string& key)
{
    std::vector<int> times;
    // A single value is wrapped in a one-element array so both forms share the loop.
    const json list = value.is_array() ? value : json::array({value});
    for (const json& t : list) {
        // The range is checked before get<int>, so the conversion cannot overflow.
        if (!t.is_number_integer() || t.get<std::int64_t>() < 0 || t.get<std::int64_t>() > INT32_MAX)
            throw SetError("\"" + key + "\" must be a whole number of milliseconds or a list of them");
        times.push_back(t.get<int>());
    }
    return times;
}

During ReadDuring(const json& value, const std::string& key)
{
    // A json compared with a string literal is equal only when it is a string with that exact
    // text.
    if (value == "RegisterCallback")
        return During::RegisterCallback;
    if (value == "GetDevices")
        return During::GetDevices;
    throw SetError("\"" + key + "\" must be \"RegisterCallback\" or \"GetDevices\"");
}

bool ReadBool(const json& value, const std::string& key)
{
    if (!value.is_boolean())
        throw SetError("\"" + key + "\" must be true or false");
    return value.get<bool>();
}

DeviceScript ReadDevice(const json& d)
{
    if (!d.is_object())
        throw SetError("a device is not an object");
    DeviceScript script;
    auto id = d.find("id");
    if (id == d.end() || !id->is_string() || !IsUsableDeviceId(id->get<std::string>()))
        throw SetError("a device needs an \"id\" text without tab or line break");
    script.id = id->get<std::string>();
    // This suffix is appended to every fault found below, so a message names the device it came
    // from.
    const std::string where = " (device \"" + script.id + "\")";

    bool described = false;
    bool presentGiven = false;
    try {
        // nlohmann's default object keeps its keys sorted, so "builtin" is read before
        // "description". If both are given, description wins.
        for (auto it = d.begin(); it != d.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            if (key == "id") {
                continue;
            } else if (key == "description") {
                // A text is handed out verbatim (so a test can hand out broken JSON); anything
                // else is written compactly.
                script.description = v.is_string() ? v.get<std::string>() : v.dump();
                described = true;
            } else if (key == "builtin") {
                const char* text = v.is_string() ? FindBuiltinDescription(v.get<std::string>().c_str()) : nullptr;
                if (!text)
                    throw SetError("\"builtin\" names no built-in device");
                script.description = text;
                described = true;
            } else if (key == "present") {
                script.present = ReadBool(v, key);
                presentGiven = true;
            } else if (key == "metaDataResult") {
                script.metaDataResult = ReadHResult(v, key);
            } else if (key == "sendFrameResult") {
                script.sendFrameResult = ReadHResult(v, key);
            } else if (key == "sendFrameThrows") {
                script.sendFrameThrows = ReadBool(v, key);
            } else if (key == "arriveAfterMs") {
                script.arriveAfterMs = ReadTimes(v, key);
            } else if (key == "leaveAfterMs") {
                script.leaveAfterMs = ReadTimes(v, key);
            } else if (key == "arriveDuring") {
                script.arriveDuring = ReadDuring(v, key);
            } else if (key == "leaveDuring") {
                script.leaveDuring = ReadDuring(v, key);
            } else {
                throw SetError("unknown key \"" + key + "\"");
            }
        }
        if (!described)
            throw SetError("needs a \"description\" or a \"builtin\"");
    } catch (const SetError& e) {
        // Only SetError is caught and re-tagged here; any other exception reaches the top-level
        // catch untagged.
        throw SetError(e.what() + where);
    }
    // A device that is to arrive starts absent unless told otherwise.
    if (!presentGiven)
        script.present = script.arriveAfterMs.empty() && script.arriveDuring == During::Never;
    return script;
}

json Parse(const std::string& text)
{
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        throw SetError(std::string("not JSON: ") + e.what());
    }
}

std::string JoinPath(const std::string& folder, const std::string& path)
{
    // A path counts as absolute when it starts with a slash or backslash, or has ':' as its second
    // character, as in "C:x".
    const bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
    if (absolute || folder.empty())
        return path;
    const char last = folder.back();
    // A separator is added only when the folder does not already end in one.
    return (last == '/' || last == '\\') ? folder + path : folder + "/" + path;
}

} // namespace

bool IsUsableDeviceId(const std::string& id)
{
    // A NUL is also refused, besides tab, CR and LF.
    return !id.empty() && id.find_first_of("\t\r\n") == std::string::npos && id.find('\0') == std::string::npos;
}

std::optional<DeviceSet> ReadDeviceSet(const std::string& text, const std::string& folder, std::string& error)
{
    try {
        const json doc = Parse(text);
        if (!doc.is_object())
            throw SetError("a device set is a JSON object");
        DeviceSet set;
        bool listed = false;
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            if (key == "devices") {
                if (!v.is_array())
                    throw SetError("\"devices\" must be a list");
                // Ids must be unique within the list. The first duplicate, or the first bad
                // device, aborts the whole set.
                std::set<std::string> ids;
                for (const json& d : v) {
                    DeviceScript script = ReadDevice(d);
                    if (!ids.insert(script.id).second)
                        throw SetError("device id \"" + script.id + "\" given twice");
                    set.devices.push_back(std::move(script));
                }
                listed = true;
            } else if (key == "getDevicesResult") {
                set.getDevicesResult = ReadHResult(v, key);
            } else if (key == "capture") {
                if (!v.is_string() || v.get<std::string>().empty())
                    throw SetError("\"capture\" must be a file name");
                // A relative capture name is resolved against folder here, once, while the set is
                // read.
                set.capture = JoinPath(folder, v.get<std::string>());
            } else {
                throw SetError("unknown key \"" + key + "\"");
            }
        }
        if (!listed)
            throw SetError("a device set needs a \"devices\" list");
        return set;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::optional<DeviceScript> ReadDeviceScript(const std::string& text, std::string& error)
{
    try {
        return ReadDevice(Parse(text));
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

DeviceSet DefaultDeviceSet()
{
    DeviceSet set;
    // Each built-in device keeps the DeviceScript defaults: present, both results S_OK, and no
    // scripted arrivals, departures or throws.
    for (std::size_t i = 0; i < kBuiltinDeviceCount; ++i) {
        DeviceScript script;
        script.id = kBuiltinDevices[i].name;
        script.description = kBuiltinDevices[i].description;
        set.devices.push_back(std::move(script));
    }
    return set;
}

} // namespace MvSim
