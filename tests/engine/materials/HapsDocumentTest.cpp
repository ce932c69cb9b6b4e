// Parsing and version dispatch of material documents: every failure is -1, nothing is thrown,
// and a text that does not reach a reader leaves the material untouched.
#include "engine/materials/HapsDocument.h"
#include "engine/materials/HMaterialManager.h"

#include "HapsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Pellora::HapticRenderer;
using namespace HapsTestSupport;

struct DispatchCase {
    std::string text;
    int result;
};

TEST(HapsDocument, VersionDispatch)
{
    const DispatchCase cases[] = {
        {"null", -1},
        {"[]", -1},
        {"{", -1},
        {"{}", -1},
        {"", -1},
        {"\"5\"", -1},
        {R"({"m_version":"5"})", 0},
        {" \n{\"m_version\":\"5\"}\t\r\n", 0},
        {R"({"m_version":"5"} x)", -1},
        {R"({"m_version":"5"}{})", -1},
        {R"({"m_version":5})", -1},
        {R"({"m_version":true,"version":"6"})", -1},
        {R"({"m_version":" 5"})", -1},
        {R"({"m_version":"5 "})", -1},
        {R"({"m_version":"7"})", -1},
        {R"({"m_version":"","version":"5"})", -1},
        {R"({"m_version":{},"version":"5"})", -1},
        {R"({"version":6})", -1},
        {R"({"version":null})", -1},
        // The version-6 reader takes a document whose m_version is null, empty or other.
        {R"({"m_version":null,"version":"6"})", 0},
        {R"({"m_version":"6","version":"6"})", 0},
        {R"({"m_version":[],"version":"6","description":3})", -1},
        // A document with both keys is version 5 when m_version says so.
        {R"({"m_version":"5","version":"6"})", 0},
        // Numbers beyond double range are a parse error of the library.
        {R"({"m_version":"5","m_gain":1e400})", -1},
        {R"({"m_version":"5","m_gain":-1e400})", -1},
        {"{\"m_version\":\"5\",\"m_description\":\"\xff\"}", -1},
        // Deep nesting is neither parsed nor destroyed by recursion.
        {std::string(10000, '['), -1},
        {std::string(100000, '[') + std::string(100000, ']'), -1},
        {R"({"m_version":"5","m_vibration":)" + std::string(10000, '[') +
             std::string(10000, ']') + "}",
         0},
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        HMaterial m;
        int result = 1;
        EXPECT_NO_THROW(result = LoadHapsContent(c.text, m));
        EXPECT_EQ(result, c.result);
    }
}

TEST(HapsDocument, BothVersionsOfTheFixturesAreRead)
{
    for (const char* name : {"example_v5.haps", "example_v6.haps"}) {
        HMaterial m;
        EXPECT_EQ(LoadHapsContent(HapsTestSupport::FixtureText(name), m), 0) << name;
        EXPECT_TRUE(m.m_vibration) << name;
    }
}

TEST(HapsDocument, TextThatReachesNoReaderLeavesTheMaterialAlone)
{
    for (const char* text : {"{\"m_version\":\"5\"", "[1]", "{\"version\":\"7\"}",
                             "{\"m_version\":5,\"m_gain\":2}"}) {
        HMaterial m;
        m.m_description = "kept";
        m.m_vibration.emplace();
        EXPECT_EQ(LoadHapsContent(text, m), -1) << text;
        EXPECT_EQ(m.m_description, "kept");
        EXPECT_TRUE(m.m_vibration);
    }
    // A parsed non-object is refused as well.
    HMaterial m;
    EXPECT_EQ(ReadHapsDocument(nlohmann::json::array({1, 2}), m), -1);
    EXPECT_EQ(ReadHapsDocument(nlohmann::json(), m), -1);
}

// Cut and damaged copies of a real document: every one is read or refused, none crashes.
TEST(HapsDocument, DamagedDocumentsNeverCrashTheRegistry)
{
    const std::string example = ExampleDocument();
    ASSERT_FALSE(example.empty());
    HMaterialManager registry;
    const int id = registry.AddMaterial(example);
    ASSERT_EQ(id, 0);
    int accepted = 0;
    for (std::size_t cut = 0; cut < example.size(); ++cut) {
        EXPECT_FALSE(registry.UpdateMaterial(id, example.substr(0, cut)));
        if (cut % 2 != 0)
            continue;
        const char substitutes[] = {'0', '"', '[', '}', 'e', '\0'};
        for (std::size_t k = 0; k < sizeof substitutes; ++k) {
            std::string damaged = example;
            damaged[cut] = substitutes[k];
            if (k % 2 == 0) {
                if (registry.AddMaterial(damaged) >= 0)
                    ++accepted;
            } else {
                registry.UpdateMaterial(id, damaged);
                registry.GetVibrationAmp(id, HDOn, true, 0.1);
                registry.GetVibrationFreq(id, HDOn, true, 0.1);
            }
        }
    }
    EXPECT_GT(accepted, 0);
    EXPECT_EQ(registry.GetMaterialCount(), 1 + accepted);
}

} // namespace
