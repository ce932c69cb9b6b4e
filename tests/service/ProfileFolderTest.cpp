// Profile folders on disk, read through "load": finding the game's folder by listing, choosing
// files by extension, the loader's messages word for word, and what each failure leaves.
#include "ServiceTestSupport.h"

#include "service/GameProfileLoader.h"

namespace {

using namespace ServiceTests;
using Vornel::HapticCommand;

// Printed first by every load, whether or not the folder is then found.
const std::string kLoading = "Loading new game haptic effects...\n\n";
// Printed only once the game's folder has been found by listing the profile root.
const std::string kFinding = "finding Hmath...\n\n";

class Profiles : public Backend {
protected:
    // Copies the example profile from the fixtures under the test root, renamed when a game name
    // is given, so each test loads a fresh copy.
    void CopyExample(const std::string& game = "HapticFolderExample") const
    {
        fs::copy(fs::path(VORNEL_SERVICE_FIXTURES) / "HapticFolderExample", Root() / game);
    }
    // Executes the text; what it printed.
    static std::string Run(const std::string& text, int expected)
    {
        CoutCapture out;
        EXPECT_EQ(Vornel::ExecuteCommand(text), expected) << text;
        return out.Text();
    }
};

TEST_F(Profiles, TheExampleProfileGivesTwoCommandsOfOneMaterialEach)
{
    CopyExample();
    CallLog log;
    EXPECT_EQ(Run("load;HapticFolderExample", 0),
              kLoading + kFinding + "- 0 HapticEffectExample.haps\n- 1 HapticEffectExample.haps\n");
    // The first command mixes with "Merge" and the second with "Override", hence the override
    // flags 0 and then 1 for materials 0 and 1.
    EXPECT_EQ(log.Calls(), (Strings{"AddHM=0", "EventOverride 0 0", "AddHM=1", "EventOverride 1 1"}));
    EXPECT_TRUE(log.Unlocked().empty());
    EXPECT_EQ(Vornel::activeGame, "") << "load does not activate";

    const Vornel::GameTable& table = Vornel::gameTables.at("HapticFolderExample");
    ASSERT_EQ(table.size(), 2u);
    const HapticCommand& first = table.at("Command1").at(0);
    EXPECT_EQ(first.m_hapticEffect, "HapticEffectExample");
    EXPECT_EQ(first.m_hmId, 0);
    EXPECT_EQ(first.m_mixing, Vornel::MixingMerge);
    EXPECT_EQ(first.m_loop, 1);
    ASSERT_EQ(first.m_targets.size(), 1u);
    EXPECT_EQ(first.m_targets[0].first.m_group, 0);
    EXPECT_EQ(first.m_targets[0].first.m_side, 0);
    EXPECT_EQ(first.m_targets[0].second, 0.8);
    const HapticCommand& second = table.at("Command2").at(0);
    EXPECT_EQ(second.m_hmId, 1);
    EXPECT_EQ(second.m_mixing, Vornel::MixingOverride);
    ASSERT_EQ(second.m_targets.size(), 1u);
    EXPECT_EQ(second.m_targets[0].first.m_group, 302);
    EXPECT_EQ(second.m_targets[0].first.m_side, 1);
    EXPECT_EQ(second.m_targets[0].second, 1.0);
}

TEST_F(Profiles, FoldersAreFoundByListingOnly)
{
    CopyExample("Game");
    fs::create_directories(Root() / "Empty");
    WriteFile(Root() / "Flat", "a file, not a folder");
    const std::string notFound =
        kLoading + "Error while retreiving the haptic folder of the game. Haptic folder not found. \n\n";
    // The name must equal a listed entry exactly: other case, a prefix, a trailing blank or
    // separator, dot entries and path forms are all not found, even when they would lead to the
    // folder.
    for (const char* name : {"game", "Gam", "Game ", "..", ".", "Game/", "../HapticFolders/Game", "./Game",
                             "../work/../HapticFolders/Game", "Game\\"})
        EXPECT_EQ(Run(std::string("load;") + name, 1), notFound) << name;
    // The text between the two semicolons is an empty name, and it is not taken as the root or as
    // "Game".
    EXPECT_EQ(Run("load;;Game", 1), notFound); // a present, empty name
    // A folder with no configuration prints the material message, a plain file with the game's
    // name prints "loading failed", and neither leaves a table behind.
    EXPECT_EQ(Run("load;Empty", 1), kLoading + kFinding + "Error : unable to open haptic material.\n");
    EXPECT_EQ(Run("load;Flat", 1), kLoading + kFinding + "Error : loading failed.\n");
    EXPECT_TRUE(Vornel::gameTables.empty());

    // With the profile root gone, listing itself fails, which prints a message different from the
    // one for a name that is not found.
    fs::remove_all(Root());
    EXPECT_EQ(Run("load;Game", 1),
              kLoading + "Error while retrieving the haptic folder of the game. Loading failed\n\n");
}

TEST_F(Profiles, ConfigurationFailures)
{
    struct Case {
        const char* file;
        const char* text; // nullptr: a folder of that name
        std::string printed;
    };
    // Broken or empty JSON fails the load. A configuration with no commands prints nothing more
    // yet still returns 1 and stores no table. Only a file whose extension is exactly ".config" is
    // read, so a folder, an upper-case extension or a bare "config" counts as no configuration.
    const Case cases[] = {
        {"haptic.config", "{\"ExternalCommands\": [", "Error : loading failed.\n"},
        {"haptic.config", "", "Error : loading failed.\n"},
        {"haptic.config", "{\"ExternalCommands\": []}", ""},
        {"haptic.config", "{}", ""},
        {"haptic.config", nullptr, "Error : unable to open haptic material.\n"},
        {"haptic.CONFIG", "{\"ExternalCommands\": [{\"External_Command_ID\": \"A\"}]}",
         "Error : unable to open haptic material.\n"},
        {"config", "{\"ExternalCommands\": [{\"External_Command_ID\": \"A\"}]}",
         "Error : unable to open haptic material.\n"},
    };
    for (const Case& c : cases) {
        // Clearing the folder first keeps each case from seeing the previous case's file.
        fs::remove_all(Root() / "G");
        if (c.text)
            WriteGameFile("G", c.file, c.text);
        else
            fs::create_directories(Root() / "G" / c.file);
        EXPECT_EQ(Run("load;G", 1), kLoading + kFinding + c.printed) << c.file << " " << (c.text ? c.text : "/");
        EXPECT_TRUE(Vornel::gameTables.empty());
    }
}

TEST_F(Profiles, AnyFileNamedConfigServesAndTheLastListedOneWins)
{
    // Lines are joined without line ends: the id split over two lines reads as one word.
    WriteGameFile("G", "a.config", "{\"ExternalCommands\":\r\n[{\"External_Command_ID\": \"Fir\nst\"}]}\n");
    WriteGameFile("G", "b.config", "{\"ExternalCommands\": [{\"External_Command_ID\": \"Second\"}]}");
    // Directory listing order is not fixed, so the test learns which file is listed last before
    // saying whose command id must win.
    std::string last;
    for (const fs::directory_entry& entry : fs::directory_iterator(Root() / "G"))
        last = entry.path().filename().string();
    Run("load;G", 0);
    const Vornel::GameTable& table = Vornel::gameTables.at("G");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.begin()->first, last == "a.config" ? "First" : "Second");
}

TEST_F(Profiles, MaterialFilesAndTheirFailures)
{
    // Shows which materials are found: only ".haps" files directly in the game folder with exactly
    // that extension count, so Caps.HAPS, the folder Dir.haps and sub/Deep.haps are passed over
    // without a message. Bad.haps exists, but the engine rejects it, which prints "- -1" and an
    // error line. The load still returns 0, and every entry is kept, with -1 where no material was
    // added.
    WriteGameFile("G", "haptic.config", R"({"ExternalCommands": [{"External_Command_ID": "A", "Haptic_Events": [
        {"Haptic_Effect": "Caps"}, {"Haptic_Effect": "Missing"}, {"Haptic_Effect": "Bad"},
        {"Haptic_Effect": "Dir"}, {"Haptic_Effect": "Good"}, {"Haptic_Effect": "Good"},
        {"Haptic_Effect": "Deep"}]}]})");
    WriteGameFile("G", "Caps.HAPS", MaterialText("example_v5.haps"));
    WriteGameFile("G", "Bad.haps", "not a material");
    fs::create_directories(Root() / "G" / "Dir.haps");
    WriteGameFile("G", "Good.haps", MaterialText("example_v6.haps"));
    fs::create_directories(Root() / "G" / "sub");
    WriteFile(Root() / "G" / "sub" / "Deep.haps", MaterialText("example_v5.haps"));

    EXPECT_EQ(Run("load;G", 0), kLoading + kFinding +
                                    "- -1 Bad.haps\nError : unable to open haptic material.\n"
                                    "- 1 Good.haps\n- 2 Good.haps\n");
    std::string ids;
    for (const HapticCommand& entry : Vornel::gameTables.at("G").at("A"))
        ids += entry.m_hapticEffect + "=" + std::to_string(entry.m_hmId) + " ";
    EXPECT_EQ(ids, "Caps=-1 Missing=-1 Bad=-1 Dir=-1 Good=1 Good=2 Deep=-1 ");
}

TEST_F(Profiles, ARepeatedLoadKeepsTheFirstTableAndDeletesWhatItAdded)
{
    CopyExample("G");
    // %0 and %1 stand for the two material ids; the lambda puts the numbers of each load in their
    // place.
    const std::string lines = kLoading + kFinding + "- %0 HapticEffectExample.haps\n- %1 HapticEffectExample.haps\n";
    auto expected = [&](int a, int b) {
        std::string text = lines;
        text.replace(text.find("%0"), 2, std::to_string(a));
        text.replace(text.find("%1"), 2, std::to_string(b));
        return text;
    };
    EXPECT_EQ(Run("load;G", 0), expected(0, 1));
    CallLog log;
    // Each repeated load parses the folder again and adds new materials, then deletes them and
    // keeps the first table. Ids keep rising, so the three loads use 0-1, 2-3 and 4-5.
    EXPECT_EQ(Run("load;G", 0), expected(2, 3));
    EXPECT_EQ(Run("load;G", 0), expected(4, 5)); // ids are never reused
    EXPECT_EQ(log.Calls(),
              (Strings{"AddHM=2", "EventOverride 2 0", "AddHM=3", "EventOverride 3 1", "DeleteHM 2", "ClearEvent 2",
                       "DeleteHM 3", "ClearEvent 3", "AddHM=4", "EventOverride 4 0", "AddHM=5", "EventOverride 5 1",
                       "DeleteHM 4", "ClearEvent 4", "DeleteHM 5", "ClearEvent 5"}));
    EXPECT_TRUE(log.Unlocked().empty());
    EXPECT_EQ(Vornel::gameTables.at("G").at("Command1").at(0).m_hmId, 0);
    EXPECT_EQ(Vornel::gameTables.at("G").at("Command2").at(0).m_hmId, 1);
    for (int id = 0; id < 6; ++id)
        EXPECT_EQ(GetVibrationLength(id) == -999.0, id >= 2) << id;
}

TEST_F(Profiles, UnloadDeletesEveryMaterialAndForgetsItsEvent)
{
    CopyExample("G");
    Run("load;G", 0);
    Run("active;G", 0);
    CallLog log;
    // Unloading deletes each of the game's materials and clears its event in id order, and it also
    // clears the active game.
    EXPECT_EQ(Vornel::ExecuteCommand("unload;G"), 0);
    EXPECT_EQ(log.Calls(), (Strings{"DeleteHM 0", "ClearEvent 0", "DeleteHM 1", "ClearEvent 1"}));
    EXPECT_TRUE(log.Unlocked().empty());
    EXPECT_EQ(Vornel::activeGame, "");
    EXPECT_EQ(GetVibrationLength(0), -999.0);
    EXPECT_EQ(GetVibrationLength(1), -999.0);
    // Loaded again, the game gets new materials.
    EXPECT_EQ(Run("load;G", 0), kLoading + kFinding + "- 2 HapticEffectExample.haps\n- 3 HapticEffectExample.haps\n");
}

} // namespace
