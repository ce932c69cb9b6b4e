// The texts the generators write: the two example texts, the generated configuration, and the
// names derived from recorded ids.
#include "TestFolders.h"
#include "engine/api/Vossa.h"
#include "service/ProfileTexts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using nlohmann::json;
using Vornel::MakeConfig;
using Vornel::MakeFakeConfig;

TEST(ExampleTexts, AreByteExactAndReadableByTheirReaders)
{
    const std::string config = Vornel::kExampleConfig;
    const std::string material = Vornel::kExampleMaterial;
    const std::string folder = std::string(VORNEL_PROGRAM_FIXTURES) + "/HapticFolderExample/";
    EXPECT_EQ(config.size(), 350u);
    EXPECT_EQ(material.size(), 1014u);
    EXPECT_EQ(config, ReadFile(folder + "haptic.config"));
    EXPECT_EQ(material, ReadFile(folder + "HapticEffectExample.haps"));

    const json parsed = json::parse(config);
    const json& first = parsed["ExternalCommands"][0];
    EXPECT_EQ(first["Haptic_Events"][0]["Mixing"], "Merge");
    EXPECT_EQ(first["Haptic_Events"][0]["Targeting"][0]["Gain"], 0.8);
    EXPECT_EQ(parsed["ExternalCommands"][1]["Haptic_Events"][0]["Targeting"][0]["Target"], "Hand");

    // The engine reads the material: about 0.2 s of vibration falling from 1.0.
    ASSERT_TRUE(Init());
    const int id = AddHM(material.c_str());
    ASSERT_GE(id, 0);
    EXPECT_GT(GetVibrationLength(id), 0.2);
    EXPECT_GT(GetVibrationAmpAdvanced(id, 0.01, 1, false), GetVibrationAmpAdvanced(id, 0.19, 1, false));
    EXPECT_GT(GetVibrationAmpAdvanced(id, 0.19, 1, false), 0.0);
    DeleteHM(id);
}

TEST(MakeFakeConfig, RecordedIdsGiveTheirCommandsIndentedWithSortedKeys)
{
    const std::string golden = ReadFile(std::string(VORNEL_PROGRAM_FIXTURES) + "/generated/recorded_jump_shoot_hit.config");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(MakeFakeConfig({"Jump", "Shoot_ON", "Shoot_OFF", "Hit_MERGE"}), golden);
}

TEST(MakeFakeConfig, SuffixesAreExactAndCaseSensitive)
{
    struct Case {
        std::string id;
        json loop;
        std::string mixing;
    };
    const Case cases[] = {
        {"Fire_on", 1, "Override"}, {"Fire_ON", "infinity", "Merge"}, {"Fire_MERGE", 1, "Merge"},
        {"ON", 1, "Override"},      {"_ON", "infinity", "Merge"},     {"a_ON_x", 1, "Override"},
    };
    for (const Case& c : cases) {
        const json event = json::parse(MakeFakeConfig({c.id}))["ExternalCommands"][0]["Haptic_Events"][0];
        EXPECT_EQ(event["Loop"], c.loop) << c.id;
        EXPECT_EQ(event["Mixing"], c.mixing) << c.id;
    }
    const json off = json::parse(MakeFakeConfig({"a_b_OFF"}))["ExternalCommands"][0];
    EXPECT_EQ(off["Interrupts_Commands"], json::array({"a_b_ON"}));
    EXPECT_FALSE(off.contains("Haptic_Events"));
}

TEST(MakeFakeConfig, EmptyListsAndBytesThatAreNotUtf8)
{
    const json dummies = json::parse(MakeFakeConfig({}))["ExternalCommands"];
    ASSERT_EQ(dummies.size(), 2u);
    EXPECT_EQ(dummies[0]["External_Command_ID"], "Dummy_Command_1");
    EXPECT_EQ(dummies[1]["External_Command_ID"], "Dummy_Command_2");
    EXPECT_EQ(MakeConfig({}), "{\n    \"ExternalCommands\": []\n}");

    // The listener narrows units to bytes: "caf\u00E9" arrives as the single byte 0xE9.
    const std::string config = MakeFakeConfig({"caf\xE9", "na\xC3\xAFve"});
    EXPECT_NE(config.find("\"External_Command_ID\": \"caf\xEF\xBF\xBD\""), std::string::npos);
    EXPECT_NE(config.find("\"na\xC3\xAFve\""), std::string::npos) << "valid UTF-8 is written as it is";
}

TEST(GetFileBaseName, DropsFoldersThenTheLastExtension)
{
    const std::pair<std::string, std::string> cases[] = {
        {"dir\\Jump.wav", "Jump"}, {"Jump_ON", "Jump_ON"}, {".haps", ""},        {"a/b\\c.d.e", "c.d"},
        {"a\\b/c.x", "c"},         {"dir\\", ""},          {"v1.2_ON", "v1"},    {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vornel::GetFileBaseName(c.first), c.second) << c.first;
}

// One rule for game folders and material files: every name Windows would rewrite (a trailing dot
// or blank dropped) or take for a device is refused, whichever of the two it is meant to name.
TEST(SafeNames, OneRuleForFoldersAndFiles)
{
    const std::pair<std::string, bool> cases[] = {
        // Ordinary names, also with dots, blanks and ANSI letters inside.
        {"GameA", true}, {"My Game", true}, {"Shoot_ON", true}, {"caf\xE9", true}, {"a.b", true},
        {"x..y", true}, {" lead", true}, {"CONSOLE", true}, {"COM", true}, {"NULL", true}, {"LPTX", true},
        {"COM10", true}, {"x.CON", true}, {"COMa", true}, {"COM\xB4", true}, {"LPT\xBC", true},
        // What Windows drops from the end.
        {"Game.", false}, {"Gam ", false}, {"end. ", false}, {".", false}, {"..", false}, {"...", false},
        // Characters Windows refuses, and control characters.
        {"a<b", false}, {"a>b", false}, {"a:b", false}, {"C:x", false}, {"q\"q", false}, {"a/b", false},
        {"a\\b", false}, {"p|q", false}, {"q?", false}, {"s*", false}, {std::string("a\0b", 3), false},
        {"tab\t", false}, {"bell\a", false}, {"del\x7F", false},
        // The longest name one entry can have.
        {std::string(255, 'n'), true}, {std::string(256, 'n'), false},
        // Devices, in any case, with or without an extension or trailing blanks before it.
        {"CON", false}, {"con", false}, {"Prn", false}, {"aux.a", false}, {"Nul", false}, {"NUL.txt", false},
        {"NUL .txt", false}, {"COM1", false}, {"com9.haps", false}, {"lpt9", false}, {"LPT1.x.y", false},
        {"COM0", false}, {"PRN ", false},
        // COM and LPT with the superscripts one, two and three of the ANSI code page.
        {"COM\xB9", false}, {"com\xB2", false}, {"COM\xB3.txt", false}, {"LPT\xB9", false},
        {"lpt\xB2.haps", false}, {"LPT\xB3", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Vornel::IsSafeFileName(c.first), c.second) << c.first;
        EXPECT_EQ(Vornel::IsSafeGameFolderName(c.first), c.second) << c.first;
    }
    // Only for a game: the empty name is the profile root itself, left to the existence check.
    EXPECT_TRUE(Vornel::IsSafeGameFolderName(""));
    EXPECT_FALSE(Vornel::IsSafeFileName(""));
}

TEST(SafeNames, GameNamesTheGameCanSendBack)
{
    // "unload;" and "active;" before the name and the NUL after it fill a slot of 260 units.
    const std::pair<std::string, bool> cases[] = {
        {"", true}, {"My Game", true}, {std::string(252, 'n'), true}, {std::string(253, 'n'), false},
        {"My;Game", false}, {";", false}, {"Game;", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vornel::IsSendableGameName(c.first), c.second) << c.first;
}

TEST(SafeNames, OnlyAsciiCommandIdsArePlayable)
{
    for (const std::string id : {"Jump", "Shoot_OFF", "", "a b;c", "dir\\x.wav", "tab\t", "del\x7F"})
        EXPECT_TRUE(Vornel::IsPlayableCommandId(id)) << id;
    // "caf\u00E9" narrowed to one byte, the same word in UTF-8, and a low byte of a wider unit.
    for (const std::string id : {"caf\xE9", "na\xC3\xAFve", "\x80", "x\xFF"})
        EXPECT_FALSE(Vornel::IsPlayableCommandId(id)) << id;
}

} // namespace
