// Reading device descriptions: the records, the fault codes in the order they are checked, and
// the sizes that outside text must not be able to wrap.
#include "DescriptionBuilder.h"

#include "engine/runtime/DeviceDescription.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace Pellora::HapticRenderer;
using namespace RuntimeTests;

// Serialises the document and hands its text to the real parser, returning the fault or success
// code. The temporary string lives until the call returns.
std::uint16_t Parse(const json& document, DeviceDescription& d)
{
    return ParseDeviceDescription(document.dump().c_str(), d);
}

TEST(DeviceDescription, ReadsEveryField)
{
    // One 2 x 3 part with two bands, four points, offset -1 and a 60..250 Hz range.
    json doc = DeviceJson({BodyPartJson(340, 2, 3, 2, 4, 1, 1, -1, false, 60, 250)});
    // An unknown top-level key does not cause a fault.
    doc["Extra"] = "ignored";
    doc["TargetingType"] = 258; // kept to its low 8 bits
    DeviceDescription d;
    ASSERT_EQ(Parse(doc, d), DescriptionRead);
    EXPECT_EQ(d.m_deviceName, "Vest");
    EXPECT_EQ(d.m_manufacturer, "Maker");
    EXPECT_EQ(d.m_version, "1.0");
    // The count comes from DeviceJson, which writes the actual length of the body-part list.
    EXPECT_EQ(d.m_numberBodyPart, 1);
    EXPECT_EQ(d.m_streamBodyType, 1);
    EXPECT_EQ(d.m_targetingType, 2);
    ASSERT_EQ(d.m_bodyParts.size(), 1u);
    const BodyPartDescription& p = d.m_bodyParts[0];
    EXPECT_EQ(p.m_perception, 1);
    EXPECT_EQ(p.m_bodyPartId, 340);
    EXPECT_EQ(p.m_height, 2);
    EXPECT_EQ(p.m_angle, 3);
    EXPECT_EQ(p.m_offset, -1);
    EXPECT_FALSE(p.m_allEqual);
    EXPECT_EQ(p.m_bands, 2);
    EXPECT_EQ(p.m_points, 4);
    EXPECT_EQ(p.m_transients, 1);
    // A 2 x 3 grid yields six reports.
    ASSERT_EQ(p.m_valueReports.size(), 6u);
    // Key 102 holds the report at height 1, column 2, as its fields confirm. Reports are keyed by
    // height x 100 + column.
    const ValueReport& r = p.m_valueReports.at(102);
    EXPECT_EQ(r.m_height, 1);
    EXPECT_EQ(r.m_theta, 2);
    EXPECT_EQ(r.m_frequencyMin, 60);
    EXPECT_EQ(r.m_frequencyMax, 250);
    EXPECT_EQ(r.m_frequencyResonance, 170);
}

TEST(DeviceDescription, LenientNumbersAndKeys)
{
    json part = BodyPartJson(212, 1, 2);
    // An AllEqual of 2 reads as true, and an offset of 0.75 reads as 0.
    part["Perception"] = 2; // any value is read; the manager decides
    part["Characteristics"]["Resolution"]["AllEqual"] = 2;
    part["Characteristics"]["Resolution"]["Offset"] = 0.75;
    auto& reports = part["Characteristics"]["ValueReport"];
    // Column 1 at height 0 already has a generated report, so this later duplicate at key 1 is
    // ignored.
    reports.push_back({{"ActuatorType", 9}, {"Height", 0}, {"Theta", 1}, {"FrequencyMin", 1},
                       {"FrequencyMax", 2}, {"FrequencyResonance", 3}});
    // Key 100 is reached first here and again by (1, 0), which lies outside the one-row grid; the
    // first report wins, so three keys remain: 0, 1 and 100.
    reports.push_back({{"ActuatorType", 0}, {"Height", 0}, {"Theta", 100}, {"FrequencyMin", 7},
                       {"FrequencyMax", 8}, {"FrequencyResonance", 9}});
    reports.push_back({{"ActuatorType", 0}, {"Height", 1}, {"Theta", 0}, {"FrequencyMin", 17},
                       {"FrequencyMax", 18}, {"FrequencyResonance", 19}});
    DeviceDescription d;
    ASSERT_EQ(Parse(DeviceJson({part}), d), DescriptionRead);
    const BodyPartDescription& p = d.m_bodyParts[0];
    EXPECT_EQ(p.m_perception, 2);
    EXPECT_TRUE(p.m_allEqual);
    EXPECT_EQ(p.m_offset, 0);
    EXPECT_EQ(p.m_valueReports.at(1).m_frequencyMin, 50); // the first report of key 1 stays
    EXPECT_EQ(p.m_valueReports.at(100).m_frequencyMin, 7); // (0, 100) and (1, 0) share key 100
    EXPECT_EQ(p.m_valueReports.size(), 3u);

    // A JSON boolean is accepted for AllEqual as well as a number.
    part["Characteristics"]["Resolution"]["AllEqual"] = false;
    d = DeviceDescription();
    ASSERT_EQ(Parse(DeviceJson({part}), d), DescriptionRead);
    EXPECT_FALSE(d.m_bodyParts[0].m_allEqual);

    // Huge positions do not wrap onto small keys.
    part["Characteristics"]["ValueReport"] = json::array(
        {{{"ActuatorType", 0}, {"Height", 42949673}, {"Theta", 0}, {"FrequencyMin", 1}, {"FrequencyMax", 2},
          {"FrequencyResonance", 3}}});
    // Height 42949673 x 100 is 4294967300, which is kept as a 64-bit key. Cut to 32 bits it would
    // have been 4, so key 4 must be absent.
    d = DeviceDescription();
    ASSERT_EQ(Parse(DeviceJson({part}), d), DescriptionRead);
    EXPECT_EQ(d.m_bodyParts[0].m_valueReports.count(4294967300ll), 1u);
    EXPECT_EQ(d.m_bodyParts[0].m_valueReports.count(4), 0u);
}

// A device with no body parts, and a part with an empty report list, both parse successfully.
TEST(DeviceDescription, EmptyListsAreAccepted)
{
    DeviceDescription d;
    EXPECT_EQ(Parse(DeviceJson(), d), DescriptionRead);
    EXPECT_TRUE(d.m_bodyParts.empty());
    json part = BodyPartJson(212, 1, 1);
    part["Characteristics"]["ValueReport"] = json::array();
    EXPECT_EQ(Parse(DeviceJson({part}), d), DescriptionRead);
    EXPECT_EQ(d.m_bodyParts.size(), 1u);
}

// A labelled mutation of a sound document and the code it must produce.
struct FaultCase {
    const char* what;
    std::uint16_t code;
    std::function<void(json& doc)> bend; // applied to a sound document of two body parts
};

TEST(DeviceDescription, FaultsInTheOrderTheyAreChecked)
{
    // Codes rise from device-level faults (11) through body-part headers (12), the presence of the
    // sections (13), resolution (14) and value reports (15) to stream sizes (16). Paired cases
    // hold two faults and expect the code of the earlier check.
    const FaultCase cases[] = {
        {"array document", 11, [](json& d) { d = json::array({d}); }},
        {"name a number", 11, [](json& d) { d["DeviceName"] = 5; }},
        {"no targeting type", 11, [](json& d) { d.erase("TargetingType"); }},
        {"targeting type a string", 11, [](json& d) { d["TargetingType"] = "0"; }},
        {"body part count too large for an int", 11, [](json& d) { d["NumberBodyPart"] = 3000000000.0; }},
        {"device fault before body-part fault", 11,
         [](json& d) { d["Version"] = json(); d["Bodypart"][1] = 3; }},
        {"no body-part list", 11, [](json& d) { d.erase("Bodypart"); }},
        {"body-part list an object", 11, [](json& d) { d["Bodypart"] = json::object(); }},
        {"null body part", 12, [](json& d) { d["Bodypart"][1] = json(); }},
        {"body part a number", 12, [](json& d) { d["Bodypart"][1] = 7; }},
        {"no perception", 12, [](json& d) { d["Bodypart"][1].erase("Perception"); }},
        {"id a string", 12, [](json& d) { d["Bodypart"][1]["BodypartID"] = "212"; }},
        {"id too large for an int", 12, [](json& d) { d["Bodypart"][1]["BodypartID"] = 1e12; }},
        {"no characteristics", 13, [](json& d) { d["Bodypart"][1].erase("Characteristics"); }},
        {"characteristics an array", 13, [](json& d) { d["Bodypart"][1]["Characteristics"] = json::array(); }},
        {"no stream characteristics", 13, [](json& d) { d["Bodypart"][1].erase("StreamCharacteristics"); }},
        {"no resolution", 14, [](json& d) { d["Bodypart"][1]["Characteristics"].erase("Resolution"); }},
        {"angle null", 14, [](json& d) { d["Bodypart"][1]["Characteristics"]["Resolution"]["Angle"] = json(); }},
        {"negative height", 14, [](json& d) { d["Bodypart"][1]["Characteristics"]["Resolution"]["Height"] = -1; }},
        {"too many cells", 14,
         [](json& d) {
             // Ten billion cells, far past the 256 x 256 grid that the size test below accepts.
             d["Bodypart"][1]["Characteristics"]["Resolution"]["Height"] = 100000;
             d["Bodypart"][1]["Characteristics"]["Resolution"]["Angle"] = 100000;
         }},
        {"resolution before value reports", 14,
         [](json& d) {
             // A missing offset and missing reports together give the resolution code, so
             // resolution is checked first.
             d["Bodypart"][1]["Characteristics"]["Resolution"].erase("Offset");
             d["Bodypart"][1]["Characteristics"].erase("ValueReport");
         }},
        {"no value reports", 15, [](json& d) { d["Bodypart"][1]["Characteristics"].erase("ValueReport"); }},
        {"null value report", 15, [](json& d) { d["Bodypart"][1]["Characteristics"]["ValueReport"][0] = json(); }},
        {"report without resonance", 15,
         [](json& d) { d["Bodypart"][1]["Characteristics"]["ValueReport"][1].erase("FrequencyResonance"); }},
        {"report with a negative column", 15,
         [](json& d) { d["Bodypart"][1]["Characteristics"]["ValueReport"][1]["Theta"] = -1; }},
        {"value reports before stream", 15,
         [](json& d) {
             // Reports that are not a list, combined with missing stream characteristics, give 15,
             // so reports come before the stream.
             d["Bodypart"][1]["Characteristics"]["ValueReport"] = 1;
             d["Bodypart"][1].erase("StreamCharacteristics");
         }},
        {"no points", 16, [](json& d) { d["Bodypart"][1]["StreamCharacteristics"].erase("Points"); }},
        {"transients a string", 16, [](json& d) { d["Bodypart"][1]["StreamCharacteristics"]["Transients"] = "1"; }},
        {"bands too large for an int", 16,
         [](json& d) { d["Bodypart"][1]["StreamCharacteristics"]["Bands"] = 2147483648.0; }},
        {"negative bands", 16, [](json& d) { d["Bodypart"][1]["StreamCharacteristics"]["Bands"] = -1; }},
        {"negative points", 16, [](json& d) { d["Bodypart"][1]["StreamCharacteristics"]["Points"] = -3; }},
        {"negative transients", 16, [](json& d) { d["Bodypart"][1]["StreamCharacteristics"]["Transients"] = -1; }},
        {"frame bits beyond 32 bits", 16,
         [](json& d) { d["Bodypart"][1]["StreamCharacteristics"]["Points"] = 2147483647; }},
        {"unlimited transients", 16,
         [](json& d) { d["Bodypart"][1]["StreamCharacteristics"]["Transients"] = 2147483647; }},
        // Inside 32 bits of frame, but gigabytes of samples to render every frame.
        {"a hundred and fifty million bands", 16,
         [](json& d) {
             // With one point on this 1 x 2 grid, that is 300,000,000 samples a frame against a
             // bound of 65,536.
             d["Bodypart"][1]["StreamCharacteristics"]["Bands"] = 150000000;
             d["Bodypart"][1]["StreamCharacteristics"]["Points"] = 1;
         }},
    };
    for (const FaultCase& c : cases) {
        // Every case starts from a fresh document whose faults hit the second part (112). A fault
        // coded 12 or above leaves the first part, 212, already read.
        json doc = DeviceJson({BodyPartJson(212, 1, 2), BodyPartJson(112, 2, 2)});
        c.bend(doc);
        DeviceDescription d;
        EXPECT_EQ(Parse(doc, d), c.code) << c.what;
        // Only complete body parts before the faulty element stay.
        EXPECT_EQ(d.m_bodyParts.size(), c.code >= 12 ? 1u : 0u) << c.what;
        if (!d.m_bodyParts.empty()) {
            EXPECT_EQ(d.m_bodyParts[0].m_bodyPartId, 212) << c.what;
        }
    }
}

TEST(DeviceDescription, TextsThatAreNotOneJsonValue)
{
    // Each text is either not JSON at all, incomplete, followed by something other than white
    // space, or made of two values.
    for (const char* text : {"", "   ", "{", "not json", "{} {}", "{\"a\":1} x", "[1,]"}) {
        DeviceDescription d;
        EXPECT_EQ(ParseDeviceDescription(text, d), DescriptionNotJson) << text;
    }
    DeviceDescription d;
    // A null text is reported like any other text that is not JSON.
    EXPECT_EQ(ParseDeviceDescription(nullptr, d), DescriptionNotJson);
    // Trailing white space is fine.
    EXPECT_EQ(ParseDeviceDescription((DeviceJson().dump() + " \n\t").c_str(), d), DescriptionRead);
}

// The bounds on a part's per-frame samples (cells x max(points, 1) x max(bands, 1), at most
// 65,536) and frame bits (at most 2^20), at their edges.
TEST(DeviceDescription, PerFrameSizesAtTheirBounds)
{
    struct Case {
        const char* what;
        std::int32_t height, angle, bands, points, transients;
        std::uint16_t code;
    };
    // The bench vest needs 4 x 8 x 8 x 2 = 512 samples. The largest grid with one point is 65,536,
    // exactly at the bound, while two points make 131,072. Zero points or zero bands count as one.
    const Case cases[] = {
        {"the bench vest", 4, 8, 2, 8, 2, DescriptionRead},
        {"largest grid, one point", 256, 256, 1, 1, 0, DescriptionRead},
        {"largest grid, two points", 256, 256, 1, 2, 0, DescriptionBadStream},
        {"largest grid, no points", 256, 256, 1, 0, 0, DescriptionRead},
        {"one cell, no bands, most points", 1, 1, 0, 65536, 0, DescriptionRead},
        {"one cell, no bands, a point too many", 1, 1, 0, 65537, 0, DescriptionBadStream},
        {"one cell, most bands", 1, 1, 65536, 1, 0, DescriptionRead},
        {"one cell, one band too many", 1, 1, 65537, 1, 0, DescriptionBadStream},
        {"one cell, no points, one band too many", 1, 1, 65537, 0, 0, DescriptionBadStream},
        {"one cell, most points", 1, 1, 1, 65536, 0, DescriptionRead},
        {"frame bits at the bound", 1, 1, 1, 1, (1048576 - 14) / 21, DescriptionRead},
        {"frame bits past the bound", 1, 1, 1, 1, (1048576 - 14) / 21 + 1, DescriptionBadStream},
        {"everything at the int limit", 1, 1, 2147483647, 2147483647, 2147483647, DescriptionBadStream},
        {"a grid too large comes first", 257, 256, 1, 1, 0, DescriptionBadResolution},
    };
    // Sizes are set straight on a record, and CheckBodyPartSizes is called without parsing
    // anything.
    for (const Case& c : cases) {
        BodyPartDescription p;
        p.m_height = c.height;
        p.m_angle = c.angle;
        p.m_bands = c.bands;
        p.m_points = c.points;
        p.m_transients = c.transients;
        EXPECT_EQ(CheckBodyPartSizes(p), c.code) << c.what;
    }

    // Products saturate rather than wrap.
    BodyPartDescription p;
    p.m_height = p.m_angle = 256;
    p.m_bands = p.m_points = p.m_transients = 2147483647;
    // A positive result shows that the oversized product did not wrap to zero or a negative value.
    EXPECT_GT(DescribedFrameSamples(p), 0);
    EXPECT_GT(DescribedFrameBits(p), 0);
}

} // namespace
