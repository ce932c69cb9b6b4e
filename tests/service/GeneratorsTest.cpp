// The pilot's profile folder generators, writing into a temporary profile root.
#include "MemoryChannel.h"
#include "PilotConsole.h"
#include "ProgramFakes.h"
#include "TestFolders.h"
#include "service/BackendEngine.h"
#include "service/DebugLoop.h"
#include "service/ProfileFiles.h"
#include "service/ProfileTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const std::string kStars = "******************************************";

// While it lives, the write-th file written gets only half its bytes, as on a disk that fills up.
class ShortWrite {
public:
    explicit ShortWrite(int write)
    {
        failing_ = write;
        calls_ = 0;
        Vornel::fileBytesWriter = &Write;
    }
    ~ShortWrite() { Vornel::fileBytesWriter = saved_; }
    ShortWrite(const ShortWrite&) = delete;
    ShortWrite& operator=(const ShortWrite&) = delete;

private:
    static std::size_t Write(const void* data, std::size_t size, std::size_t count, std::FILE* file)
    {
        if (++calls_ == failing_)
            count /= 2;
        return std::fwrite(data, size, count, file);
    }

    static int failing_;
    static int calls_;
    Vornel::FileBytesWriter saved_ = Vornel::fileBytesWriter;
};
int ShortWrite::failing_ = 0;
int ShortWrite::calls_ = 0;

class GeneratorsTest : public ::testing::Test {
protected:
    void SetUp() override { ProgramFakes::Reset(); }

    // Runs the menu on input; the profile root is <temp>/HapticFolders/.
    std::string RunMenu(const std::string& input)
    {
        PilotConsole console(input);
        Vornel::DebugLoop pilot(console.in, console.out, Root());
        pilot.Init(&engine_);
        pilot.Start();
        pilot.Join();
        return console.Output();
    }

    void Record(const Strings& texts)
    {
        engine_.StartRecording();
        testing::internal::CaptureStdout(); // the listener's "Command Received" lines
        for (const std::string& text : texts)
            engine_.Receive(text);
        testing::internal::GetCapturedStdout();
    }

    std::string Root() const { return temp_.Root() + "HapticFolders/"; }
    fs::path Folder(const std::string& game) const { return temp_.Path() / "HapticFolders" / game; }

    TempFolder temp_{"vornel-generators"};
    std::unique_ptr<MemoryRing> ring_ = std::make_unique<MemoryRing>();
    Vornel::BackendEngine engine_{ring_->Factory()};
};

TEST_F(GeneratorsTest, ExampleFolderOnceThenRefused)
{
    const std::string out = RunMenu("0\n0\n3\n");
    const std::string banner = "\n" + kStars + "\nHaptic Folder example generating\n" + kStars + "\n\n";
    EXPECT_NE(out.find(banner + "General haptic folder generated\nGame haptic folder example generated\n"
                                "Config file generated\nHaptic file generated\n"
                                "Haptic folder example generated with success!\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(banner + "General haptic folder generated\nError: Example folder already existing\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(ReadFile(Folder("HapticFolderExample") / "haptic.config"), Vornel::kExampleConfig);
    EXPECT_EQ(ReadFile(Folder("HapticFolderExample") / "HapticEffectExample.haps"), Vornel::kExampleMaterial);
}

TEST_F(GeneratorsTest, RecordedCommandsBecomeAProfileThatIsThenActivated)
{
    fs::create_directories(Folder("GameA"));
    // "load;;" records an empty game name: the profile root itself, which exists, so it is taken.
    Record({"load;GameA", "play;Jump", "play;Shoot_ON", "stop;Shoot_OFF", "play;Hit_MERGE", "active;GameB",
            "play;Jump", "load;;"});
    const std::string out = RunMenu("2\n5\n0\n0\n2\n3\n");

    const std::string expected =
        "\n" + kStars + "\n Haptic Folder generating\n" + kStars + "\n\n"
        "GameA Deleted from game list : name is already used by another folder"
        " Deleted from game list : name is already used by another folder"
        " Please choose your game name. Note: The game name should match the game name sent by Iridel.\n"
        "1 game names recorded. Please choose the one you want by entering the corresponding number:\n"
        "0 - GameB\n1 - Enter a custom name instead\n"
        "Invalid number. Please enter a number again:\n"
        "Generating files...\nConfiguration file generated\n"
        "Jump.haps genereted, linked to the \"Jump\" command.\n"
        "Shoot_ON.haps genereted, linked to the \"Shoot_ON\" command.\n"
        "Hit_MERGE.haps genereted, linked to the \"Hit_MERGE\" command.\n"
        "Haptics files generated\n" + kStars + "\n End of haptic file generation\n" + kStars + "\n\n"
        "Do you want to activate GameB configuration?\n0 - yes\n1 - no\nConfiguration up!\n\n";
    EXPECT_NE(out.find(expected), std::string::npos) << out;

    const std::string golden = ReadFile(std::string(VORNEL_PROGRAM_FIXTURES) + "/generated/recorded_jump_shoot_hit.config");
    EXPECT_EQ(ReadFile(Folder("GameB") / "haptic.config"), AsTextFile(golden));
    for (const char* name : {"Jump.haps", "Shoot_ON.haps", "Hit_MERGE.haps"})
        EXPECT_EQ(ReadFile(Folder("GameB") / name), Vornel::kExampleMaterial) << name;
    EXPECT_FALSE(fs::exists(Folder("GameB") / "Shoot_OFF.haps"));
    EXPECT_EQ(ProgramFakes::Executed(), (Strings{"LoadGeneratedGame(GameB)"}));

    EXPECT_FALSE(engine_.IsRecording());
    EXPECT_NE(out.find("\nError: no haptic event recorded.\n"), std::string::npos) << "recording was cleared";
}

TEST_F(GeneratorsTest, CustomNamesAreAskedUntilFreeWithoutSwallowingALine)
{
    fs::create_directories(Folder("Taken"));
    Record({"play;Jump"});
    const std::string out = RunMenu("2\n\na/b\nc\\d\nTaken\nFree\n1\n3\n");
    EXPECT_NE(out.find("No game name has been recorded. Please enter a game name. \"/\" and \"\\\" are forbiden "
                       "characters.\nInvalid name. Please enter a name again:\n"
                       "Invalid name. Please enter a name again:\nInvalid name. Please enter a name again:\n"
                       "Name is already taken. Please type another name.\nName correctly set.\nGenerating files...\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Do you want to activate Free configuration?\n0 - yes\n1 - no\nConfiguration not loaded.\n\n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(fs::exists(Folder("Free") / "Jump.haps"));
    EXPECT_TRUE(ProgramFakes::Executed().empty());

    // With candidates, the custom-name branch: a taken name, then a free one.
    Record({"play;Jump", "load;Offered"});
    const std::string custom = RunMenu("2\n1\nTaken\nOther\n1\n3\n");
    EXPECT_NE(custom.find("1 - Enter a custom name instead\nPlease enter a custom game name. \"/\" and \"\\\" are "
                          "forbiden characters.\nName already taken. Please type another name.\n"
                          "Name correctly set.\n"),
              std::string::npos)
        << custom;
    EXPECT_TRUE(fs::exists(Folder("Other") / "haptic.config"));
    EXPECT_FALSE(fs::exists(Folder("Offered")));

    // A typed NUL would make the folder made differ from the name checked: refused as it is typed.
    Record({"play;Jump"});
    const std::string nul = RunMenu("2\n" + std::string("Cut\0Name\n", 9) + "Later\n1\n3\n");
    EXPECT_NE(nul.find("Invalid name. Please enter a name again:\nName correctly set.\nGenerating files...\n"),
              std::string::npos)
        << nul;
    EXPECT_FALSE(fs::exists(Folder("Cut")));
    EXPECT_TRUE(fs::exists(Folder("Later") / "Jump.haps"));
}

// Typed names go by the same rule as recorded ones: a name Windows would rewrite or take for a
// device, or that the game could not send back, is asked again, and no folder is made for it, not
// even under the name Windows would make.
TEST_F(GeneratorsTest, TypedNamesThatWindowsWouldChangeAreAskedAgain)
{
    const Strings refused = {"Game.", "Gam ", "...", "COM\xB9", "lpt\xB2.x", "con", "NUL.txt", "COM1", "a|b",
                             "q?", "s*", "<a>", "\"q\"", "C:x", "tab\t",
                             // what the game could not send back in "load;..." and "active;...".
                             "My;Game", ";", std::string(253, 'n')};
    std::string typed;
    std::string asked;
    for (const std::string& name : refused) {
        typed += name + "\n";
        asked += "Invalid name. Please enter a name again:\n";
    }
    Record({"play;Jump"});
    const std::string out = RunMenu("2\n" + typed + "Game\n1\n3\n");
    EXPECT_NE(out.find("are forbiden characters.\n" + asked + "Name correctly set.\nGenerating files...\n"),
              std::string::npos)
        << out;

    // The custom name asked after the recorded candidates.
    Record({"play;Jump", "load;Offered"});
    const std::string custom = RunMenu("2\n1\nAux\nPlayed \nOther\n1\n3\n");
    EXPECT_NE(custom.find("are forbiden characters.\nInvalid name. Please enter a name again:\n"
                          "Invalid name. Please enter a name again:\nName correctly set.\n"),
              std::string::npos)
        << custom;

    Strings made;
    for (const auto& entry : fs::directory_iterator(temp_.Path() / "HapticFolders"))
        made.push_back(entry.path().filename().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (Strings{"Game", "Other"}));
    EXPECT_TRUE(fs::exists(Folder("Game") / "Jump.haps"));
}

TEST_F(GeneratorsTest, RingNamesThatCannotBeFilesAreLeftOut)
{
    // 253 characters fit a ring slot after "load;", not after "active;".
    const std::string longName(253, 'g');
    Record({"load;..", "load;a:b", "load;tab\tname", "load;Game.", "load;Gam ", "load;COM\xB9", "load;" + longName,
            "load;Safe",
            "play;CON", "play;x:y", "play;.haps", "play;dir\\Jump.wav", "play;caf\xE9", "play;Gam ",
            "play;End.", "play;" + std::string(251, 'L')});
    const std::string out = RunMenu("2\n0\n1\n3\n");
    EXPECT_NE(out.find(".. Deleted from game list : name cannot be used as a folder name"
                       "a:b Deleted from game list : name cannot be used as a folder name"
                       "tab\tname Deleted from game list : name cannot be used as a folder name"
                       "Game. Deleted from game list : name cannot be used as a folder name"
                       "Gam  Deleted from game list : name cannot be used as a folder name"
                       "COM\xB9 Deleted from game list : name cannot be used as a folder name" +
                       longName + " Deleted from game list : name too long for the game to send back"
                       " Please choose your game name."),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("0 - Safe\n1 - Enter a custom name instead\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Jump.haps genereted, linked to the \"dir\\Jump.wav\" command.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("End.haps genereted, linked to the \"End.\" command.\n"), std::string::npos) << out;
    EXPECT_NE(out.find(".haps genereted, linked to the \".haps\" command.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Gam .haps genereted, linked to the \"Gam \" command.\n"), std::string::npos) << out;
    // Ids whose material file Windows would not make as named (a device, a refused character, 256
    // characters with ".haps") get no entry either, and neither does the game's text "caf\u00E9",
    // which arrives as the byte 0xE9 that no UTF-8 configuration entry and no material named
    // through the ANSI code page would match again: all said at once.
    EXPECT_NE(out.find(kStars + "\n\n"
                       "No entry for the \"CON\" command: its name cannot be used as a file name.\n"
                       "No entry for the \"x:y\" command: its name cannot be used as a file name.\n"
                       "No entry for the \"caf\xE9\" command: only ASCII command ids can be played from a profile.\n"
                       "No entry for the \"" + std::string(251, 'L') + "\" command: its name cannot be used as a "
                       "file name.\n"
                       ".. Deleted from game list"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("caf\xE9.haps"), std::string::npos) << out;

    const nlohmann::json config = nlohmann::json::parse(ReadFile(Folder("Safe") / "haptic.config"));
    Strings written;
    for (const nlohmann::json& command : config["ExternalCommands"])
        written.push_back(command["External_Command_ID"].get<std::string>());
    EXPECT_EQ(written, (Strings{".haps", "dir\\Jump.wav", "Gam ", "End."})) << "only the ids that can be played back";
    const auto count = [](const fs::path& folder) {
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    };
    EXPECT_EQ(count(Folder("Safe")), 5) << "haptic.config, .haps, Jump.haps, Gam .haps and End.haps";
    EXPECT_EQ(count(temp_.Path() / "HapticFolders"), 1) << "only the chosen game's folder";

    // With no playable id at all, nothing is generated and recording goes on.
    Record({"play;caf\xE9", "load;Other"});
    const std::string none = RunMenu("2\n3\n");
    EXPECT_NE(none.find("No entry for the \"caf\xE9\" command: only ASCII command ids can be played from a "
                        "profile.\nError: no haptic event recorded.\n"),
              std::string::npos)
        << none;
    EXPECT_EQ(count(temp_.Path() / "HapticFolders"), 1);
    EXPECT_TRUE(engine_.IsRecording());
}

// A file that cannot be written whole is named instead of its line and not left behind cut, and
// the closing success lines come only when every file was written.
TEST_F(GeneratorsTest, FilesThatCannotBeWrittenAreNamedNotReportedGenerated)
{
    {
        ShortWrite configCut(1);
        const std::string out = RunMenu("0\n3\n");
        EXPECT_NE(out.find("Game haptic folder example generated\nError: Unable to write file " + Root() +
                           "HapticFolderExample/haptic.config\nHaptic file generated\n\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("with success!"), std::string::npos) << out;
    }
    EXPECT_FALSE(fs::exists(Folder("HapticFolderExample") / "haptic.config")) << "no cut file";
    EXPECT_EQ(ReadFile(Folder("HapticFolderExample") / "HapticEffectExample.haps"), Vornel::kExampleMaterial);

    // Jump.haps cut short: named once, though a second id has that file too. Nothing is offered
    // for activation, and recording goes on.
    Record({"play;Jump", "play;Fire", "play;x\\Jump.wav", "load;GameB"});
    std::string out;
    {
        ShortWrite jumpCut(2);
        out = RunMenu("2\n0\n3\n");
    }
    const std::string folder = Root() + "GameB/";
    EXPECT_NE(out.find("Generating files...\nConfiguration file generated\n"
                       "Error: Unable to write file " + folder + "Jump.haps\n"
                       "Fire.haps genereted, linked to the \"Fire\" command.\n"
                       "Error: haptic folder incomplete, recording goes on.\n\n" + kStars + "\n Vornel pilot\n"),
              std::string::npos)
        << out;
    for (const char* line : {"Haptics files generated", "End of haptic file generation", "Do you want to activate"})
        EXPECT_EQ(out.find(line), std::string::npos) << line;
    EXPECT_FALSE(fs::exists(Folder("GameB") / "Jump.haps")) << "no cut file";
    EXPECT_TRUE(fs::exists(Folder("GameB") / "Fire.haps"));
    EXPECT_TRUE(engine_.IsRecording());
    EXPECT_EQ(engine_.RecordedEvents().size(), 3u);
    EXPECT_TRUE(ProgramFakes::Executed().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder("GameB")), fs::directory_iterator()), 2)
        << "haptic.config and Fire.haps";
}

// "Configuration up!" only when the profile just written is the active table, also when it
// replaced one loaded earlier under its name; otherwise the reason.
TEST_F(GeneratorsTest, ActivationSaysWhatWentLive)
{
    const std::pair<int, std::string> cases[] = {
        {0, "Configuration up!\n\n"},
        {1, "The configuration loaded earlier as Game was unloaded: this one replaces it.\nConfiguration up!\n\n"},
        {-3, "Error: configuration not up: the profile just written could not be loaded.\n\n"},
    };
    for (const auto& c : cases) {
        fs::remove_all(Folder("Game"));
        ProgramFakes::Reset();
        ProgramFakes::SetExecuteResult("LoadGeneratedGame(Game)", c.first);
        Record({"play;Jump", "load;Game"});
        const std::string out = RunMenu("2\n0\n0\n3\n");
        EXPECT_NE(out.find("Do you want to activate Game configuration?\n0 - yes\n1 - no\n" + c.second),
                  std::string::npos)
            << c.first << "\n" << out;
        EXPECT_EQ(out.find("Configuration up!") != std::string::npos, c.first >= 0) << c.first;
        EXPECT_EQ(ProgramFakes::Executed(), Strings{"LoadGeneratedGame(Game)"}) << c.first;
    }
}

// Either generator names a profile root it cannot make (here its parent folder is missing).
TEST_F(GeneratorsTest, AProfileRootThatCannotBeMadeIsNamed)
{
    Record({"play;Jump", "load;Game"});
    PilotConsole console("0\n2\n0\n3\n");
    Vornel::DebugLoop pilot(console.in, console.out, temp_.Root() + "missing/HapticFolders/");
    pilot.Init(&engine_);
    pilot.Start();
    pilot.Join();
    const std::string out = console.Output();
    EXPECT_NE(out.find("Haptic Folder example generating\n" + kStars + "\n\nError: Unable to retrieve haptic folder.\n\n" +
                       kStars),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Generating files...\nError: Unable to retrieve haptic folder.\n"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(temp_.Path() / "missing"));
    EXPECT_TRUE(engine_.IsRecording());
}

TEST_F(GeneratorsTest, EndOfInputAtAPromptEndsTheGeneratorWithoutWriting)
{
    struct Case {
        Strings recorded;
        std::string input;
    };
    const Case cases[] = {
        {{"play;Jump", "load;GameC"}, "2\n"},    // at the choice among candidates
        {{"play;Jump", "load;GameC"}, "2\n1\n"}, // at the custom name
        {{"play;Jump"}, "2\n"},                  // at the name asked without candidates
    };
    for (const Case& c : cases) {
        Record(c.recorded);
        PilotConsole console(c.input);
        Vornel::DebugLoop pilot(console.in, console.out, Root());
        pilot.Init(&engine_);
        pilot.Start();
        ASSERT_TRUE(ProgramFakes::WaitFor([&] {
            return console.Output().find("Standard input closed") != std::string::npos;
        })) << c.input;
        pilot.Stop();
        pilot.Join();
        EXPECT_EQ(console.Output().find("Generating files..."), std::string::npos) << c.input;
        EXPECT_FALSE(fs::exists(Root())) << c.input;
        EXPECT_TRUE(engine_.IsRecording()) << "recording goes on: " << c.input;
    }
}

} // namespace
