// Device-set documents: what they may say, what they default to, and each fault named.
#include "DeviceSet.h"

#include "engine/runtime/DeviceDescription.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace MvSim;

// Read passes the folder through to ReadDeviceSet and defaults it to empty; ReadsEveryKey passes
// "/sets", and its expected capture "/sets/frames.txt" shows that a relative "capture" path is
// joined to that folder.
std::optional<DeviceSet> Read(const std::string& text, std::string& error, const std::string& folder = "")
{
    return ReadDeviceSet(text, folder, error);
}

TEST(DeviceSet, ReadsEveryKey)
{
    std::string error;
    // The document uses every key the reader takes, at set level and device level; metaDataResult
    // is a signed decimal, sendFrameResult a hex text on the vest and the number 1 on the third
    // device, and each must come back as the same HRESULT bits.
    const auto set = Read(R"({"getDevicesResult": "E_FAIL", "capture": "frames.txt", "devices": [
        {"id": "vest", "builtin": "vest", "metaDataResult": -2147467259, "sendFrameResult": "0x80070005",
         "sendFrameThrows": true, "arriveAfterMs": [10, 30], "leaveAfterMs": 20,
         "arriveDuring": "GetDevices", "leaveDuring": "RegisterCallback"},
        {"id": "raw", "description": "not json {", "present": false},
        {"id": "object", "description": {"DeviceName": "x"}, "sendFrameResult": 1}]})",
                          error, "/sets");
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->getDevicesResult, E_FAIL);
    EXPECT_EQ(set->capture, "/sets/frames.txt");
    ASSERT_EQ(set->devices.size(), 3u);

    const DeviceScript& vest = set->devices[0];
    EXPECT_EQ(vest.id, "vest");
    // The vest's description is built from its "builtin" name, so it starts with that device's
    // description with DeviceName "vest"; only the first 23 characters are compared.
    EXPECT_EQ(vest.description.substr(0, 23), R"({"DeviceName": "vest", )");
    EXPECT_EQ(vest.metaDataResult, E_FAIL);
    EXPECT_EQ(static_cast<std::uint32_t>(vest.sendFrameResult), 0x80070005u);
    EXPECT_TRUE(vest.sendFrameThrows);
    EXPECT_EQ(vest.arriveAfterMs, (std::vector<int>{10, 30}));
    // A single number for leaveAfterMs reads as a list of one.
    EXPECT_EQ(vest.leaveAfterMs, (std::vector<int>{20}));
    EXPECT_EQ(vest.arriveDuring, During::GetDevices);
    EXPECT_EQ(vest.leaveDuring, During::RegisterCallback);
    // The vest has arriveAfterMs and no "present" key, so it defaults to absent; the next test
    // covers that rule case by case.
    EXPECT_FALSE(vest.present);

    // A text is handed out verbatim, anything else written compactly.
    EXPECT_EQ(set->devices[1].description, "not json {");
    EXPECT_FALSE(set->devices[1].present);
    EXPECT_EQ(set->devices[2].description, R"({"DeviceName":"x"})");
    EXPECT_EQ(set->devices[2].sendFrameResult, S_FALSE);
    EXPECT_TRUE(set->devices[2].present);
}

TEST(DeviceSet, PresenceDefaultsToAbsentOnlyForDevicesThatAreToArrive)
{
    // Each case appends keys to a minimal headband script; only a non-empty arriveAfterMs or an
    // arriveDuring makes the default absent, an empty list counts as no arrival, and an explicit
    // "present" wins over the default.
    struct Case {
        const char* keys;
        bool present;
    } cases[] = {
        {"", true},
        {R"(, "leaveAfterMs": 5)", true},
        {R"(, "leaveDuring": "GetDevices")", true},
        {R"(, "arriveAfterMs": 5)", false},
        {R"(, "arriveAfterMs": [])", true},
        {R"(, "arriveDuring": "RegisterCallback")", false},
        {R"(, "arriveAfterMs": 5, "present": true)", true},
        {R"(, "present": false)", false},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto script = ReadDeviceScript(std::string(R"({"id": "d", "builtin": "headband")") + c.keys + "}", error);
        ASSERT_TRUE(script) << c.keys << ": " << error;
        EXPECT_EQ(script->present, c.present) << c.keys;
    }
}

TEST(DeviceSet, RefusesFaultyDocumentsNamingTheFault)
{
    // Each case checks only that the error contains the fault fragment, so wording around it may
    // change; numbers past 32 bits, empty ids, ids with a tab, negative or fractional
    // milliseconds, non-boolean "present" and duplicate ids are all refused.
    struct Case {
        const char* text;
        const char* fault;
    } cases[] = {
        {"", "not JSON"},
        {"[]", "JSON object"},
        {"{}", "needs a \"devices\" list"},
        {R"({"devices": {}})", "must be a list"},
        {R"({"devices": [], "extra": 1})", "unknown key \"extra\""},
        {R"({"devices": [], "capture": 3})", "\"capture\""},
        {R"({"devices": [], "getDevicesResult": "E_NOPE"})", "\"getDevicesResult\" is not an HRESULT"},
        {R"({"devices": [], "getDevicesResult": "0x-1"})", "not an HRESULT"},
        {R"({"devices": [], "getDevicesResult": 4294967296})", "not an HRESULT"},
        {R"({"devices": [1]})", "not an object"},
        {R"({"devices": [{"builtin": "vest"}]})", "needs an \"id\""},
        {R"({"devices": [{"id": "", "builtin": "vest"}]})", "needs an \"id\""},
        {R"({"devices": [{"id": "a\tb", "builtin": "vest"}]})", "without tab"},
        {R"({"devices": [{"id": "a"}]})", "needs a \"description\" or a \"builtin\" (device \"a\")"},
        {R"({"devices": [{"id": "a", "builtin": "jacket"}]})", "names no built-in device"},
        {R"({"devices": [{"id": "a", "builtin": "vest", "arriveAfter": 5}]})", "unknown key \"arriveAfter\""},
        {R"({"devices": [{"id": "a", "builtin": "vest", "arriveAfterMs": -1}]})", "milliseconds"},
        {R"({"devices": [{"id": "a", "builtin": "vest", "leaveAfterMs": [1.5]}]})", "milliseconds"},
        {R"({"devices": [{"id": "a", "builtin": "vest", "arriveDuring": "Later"}]})", "\"arriveDuring\""},
        {R"({"devices": [{"id": "a", "builtin": "vest", "present": 1}]})", "true or false"},
        {R"({"devices": [{"id": "a", "builtin": "vest"}, {"id": "a", "builtin": "vest"}]})", "given twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Read(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(DeviceSet, HResultForms)
{
    // Numbers are read as either the signed or the unsigned 32-bit form of the same bits, so
    // -2147467259 and 2147500037 both give 0x80004005; the names S_OK, S_FALSE and E_FAIL and "0x"
    // hex text are taken too.
    struct Case {
        const char* value;
        std::uint32_t hr;
    } cases[] = {
        {"0", 0},           {"1", 1},           {"-2147467259", 0x80004005u}, {"2147500037", 0x80004005u},
        {"\"S_OK\"", 0},    {"\"S_FALSE\"", 1}, {"\"E_FAIL\"", 0x80004005u},  {"\"0x8007000E\"", 0x8007000Eu},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto set = Read(std::string(R"({"devices": [], "getDevicesResult": )") + c.value + "}", error);
        ASSERT_TRUE(set) << c.value << ": " << error;
        EXPECT_EQ(static_cast<std::uint32_t>(set->getDevicesResult), c.hr) << c.value;
    }
}

TEST(DeviceSet, DefaultSetIsTheBenchWearablesEachReadableByTheEngine)
{
    // The default set must list the built-in devices in name order, each present, each description
    // parsed by the engine with status 0 and a DeviceName equal to the device id.
    const DeviceSet set = DefaultDeviceSet();
    std::vector<std::string> ids;
    for (const DeviceScript& d : set.devices) {
        ids.push_back(d.id);
        EXPECT_TRUE(d.present);
        Pellora::HapticRenderer::DeviceDescription description;
        EXPECT_EQ(Pellora::HapticRenderer::ParseDeviceDescription(d.description.c_str(), description), 0) << d.id;
        EXPECT_EQ(description.m_deviceName, d.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"glove_left", "glove_right", "headband", "shoe_left", "shoe_right",
                                             "sleeve_left", "sleeve_right", "vest"}));
}

} // namespace
