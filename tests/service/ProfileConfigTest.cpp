// The configuration's keys, types and tolerance: event entries, targets and commands read from
// JSON values, with one real material document listed as "M.haps" and the real engine below.
#include "ServiceTestSupport.h"

#include "service/GameProfileLoader.h"

#include <climits>

namespace {

using namespace ServiceTests;
using nlohmann::json;
using Vornel::HapticCommand;

// Puts one real material, Game/M.haps, on disk and lists it as the only material path, so an event
// whose "Haptic_Effect" is exactly "M" can find it; "m" and "Missing" do not.
class Config : public Backend {
protected:
    void SetUp() override
    {
        Backend::SetUp();
        WriteGameFile("Game", "M.haps", MaterialText("example_v5.haps"));
        m_materials = {Root() / "Game" / "M.haps"};
    }

    std::vector<fs::path> m_materials;
};

TEST_F(Config, EventEntries)
{
    struct Case {
        const char* event;
        int result; // of ParseHapticCommand
        int mixing, loop, targets;
        bool material; // a material was added (and the id stored)
    };
    // Results read from the rows: -1 for a null event, -2 when the event is not an object or
    // "Haptic_Effect" is not text, and -3 for a badly typed "Mixing" or "Loop". Mixing maps
    // "Override" to 0, "Merge" to 1 and any other text to 2. Loop defaults to 1; numbers are cut
    // toward zero and clamped (2.7 gives 2, 1e12 gives INT_MAX), true and false give 1 and 0, and
    // only "infinity" gives -1.
    const Case cases[] = {
        {"null", -1, 0, 1, 0, false},
        {"5", -2, 0, 1, 0, false}, // not an object
        {R"({})", -2, 0, 1, 0, false},
        {R"({"Haptic_Effect":3})", -2, 0, 1, 0, false},
        {R"({"Haptic_Effect":"M"})", 0, 0, 1, 0, true},
        {R"({"Haptic_Effect":"Missing"})", 0, 0, 1, 0, false},
        {R"({"Haptic_Effect":"m"})", 0, 0, 1, 0, false},
        {R"({"Haptic_Effect":"M","Mixing":"Merge"})", 0, 1, 1, 0, true},
        {R"({"Haptic_Effect":"M","Mixing":"Override"})", 0, 0, 1, 0, true},
        {R"({"Haptic_Effect":"M","Mixing":"merge"})", 0, 2, 1, 0, true},
        {R"({"Haptic_Effect":"M","Mixing":1})", -3, 0, 1, 0, false},
        {R"({"Haptic_Effect":"M","Mixing":null})", -3, 0, 1, 0, false},
        {R"({"Haptic_Effect":"M","Loop":2.7})", 0, 0, 2, 0, true},
        {R"({"Haptic_Effect":"M","Loop":-2.7})", 0, 0, -2, 0, true},
        {R"({"Haptic_Effect":"M","Loop":true})", 0, 0, 1, 0, true},
        {R"({"Haptic_Effect":"M","Loop":false})", 0, 0, 0, 0, true},
        {R"({"Haptic_Effect":"M","Loop":"infinity"})", 0, 0, -1, 0, true},
        {R"({"Haptic_Effect":"M","Loop":1e12})", 0, 0, INT_MAX, 0, true},
        {R"({"Haptic_Effect":"M","Loop":-9000000000})", 0, 0, INT_MIN, 0, true},
        {R"({"Haptic_Effect":"M","Loop":"5"})", -3, 0, 1, 0, false},
        {R"({"Haptic_Effect":"M","Loop":"Infinity"})", -3, 0, 1, 0, false},
        {R"({"Haptic_Effect":"M","Loop":null})", -3, 0, 1, 0, false},
        {R"({"Haptic_Effect":"M","Loop":[3]})", -3, 0, 1, 0, false},
        {R"({"Haptic_Effect":"M","Targeting":null})", 0, 0, 1, 0, true},
        {R"({"Haptic_Effect":"M","Targeting":[{},null,{"Target":1},{"Gain":0.5}]})", 0, 0, 1, 2, true},
        // An object is walked by its member values: the text counts as a target without keys.
        {R"({"Haptic_Effect":"M","Targeting":{"Target":"Hand"}})", 0, 0, 1, 1, true},
        {R"({"Haptic_Effect":"M","Targeting":7})", 0, 0, 1, 1, true},
    };
    // Keeps the lines the parser prints about added materials out of the test output.
    CoutCapture quiet;
    for (const Case& c : cases) {
        HapticCommand entry;
        // A fresh log per case, so the calls checked belong to this event alone.
        CallLog log;
        EXPECT_EQ(Vornel::ParseHapticCommand(json::parse(c.event), &entry, m_materials), c.result) << c.event;
        if (c.result < 0) {
            EXPECT_TRUE(log.Calls().empty()) << c.event << ": a dropped entry adds no material";
            continue;
        }
        EXPECT_EQ(entry.m_mixing, c.mixing) << c.event;
        EXPECT_EQ(entry.m_loop, c.loop) << c.event;
        EXPECT_EQ(entry.m_targets.size(), static_cast<std::size_t>(c.targets)) << c.event;
        // An added material shows as AddHM followed by EventOverride with the same id. The flag is
        // 1 only for mixing 0 ("Override"), so "Merge" and the unknown-text mixing 2 both give 0.
        if (c.material) {
            ASSERT_EQ(log.Calls().size(), 2u) << c.event;
            EXPECT_GE(entry.m_hmId, 0) << c.event;
            EXPECT_EQ(log.Calls()[0], "AddHM=" + std::to_string(entry.m_hmId)) << c.event;
            EXPECT_EQ(log.Calls()[1], "EventOverride " + std::to_string(entry.m_hmId) + (c.mixing == 0 ? " 1" : " 0"))
                << c.event;
        } else {
            // Without a matching material file the id stays -1 and the engine is never called,
            // although the entry itself is kept with result 0.
            EXPECT_EQ(entry.m_hmId, -1) << c.event;
            EXPECT_TRUE(log.Calls().empty()) << c.event;
        }
    }
    HapticCommand entry;
    // A null output pointer gives -1 even for a valid event.
    EXPECT_EQ(Vornel::ParseHapticCommand(json::parse(R"({"Haptic_Effect":"M"})"), nullptr, m_materials), -1);
}

TEST_F(Config, Targets)
{
    struct Case {
        const char* target;
        int result, group, side;
        double gain;
    };
    // Targeting rows above show that a target with a negative result is dropped: in
    // [{},null,{"Target":1},{"Gain":0.5}] only {} and the gain entry survive, giving 2. Here
    // "Hand" maps to group 302 and "Right" and "Center" to sides 1 and 3. Unknown or empty text
    // gives -1, and the match is case-sensitive. Null, empty containers and objects are ignored
    // and keep the defaults, while other wrong types fail with -3, -4 or -5 for Target,
    // Spatialization and Gain. Any numeric gain, negative included, is taken as it is.
    const Case cases[] = {
        {"null", -1, 0, 0, 0.0},
        {R"({})", 0, 0, 0, 1.0},
        {"5", 0, 0, 0, 1.0}, // neither null nor an object: no keys
        {R"("Hand")", 0, 0, 0, 1.0},
        {R"({"Target":"Hand","Spatialization":"Right","Gain":0.25})", 0, 302, 1, 0.25},
        {R"({"Target":""})", 0, -1, 0, 1.0},
        {R"({"Target":"hand"})", 0, -1, 0, 1.0},
        {R"({"Target":"Unknown"})", 0, -1, 0, 1.0},
        {R"({"Target":null})", 0, 0, 0, 1.0},
        {R"({"Target":[]})", 0, 0, 0, 1.0},
        {R"({"Target":{}})", 0, 0, 0, 1.0},
        {R"({"Target":["Hand"]})", -3, 0, 0, 0.0},
        {R"({"Target":{"a":"Hand"}})", -3, 0, 0, 0.0},
        {R"({"Target":302})", -3, 0, 0, 0.0},
        {R"({"Target":true})", -3, 0, 0, 0.0},
        {R"({"Spatialization":"Unknow"})", 0, 0, -1, 1.0},
        {R"({"Spatialization":"right"})", 0, 0, -1, 1.0},
        {R"({"Spatialization":"Center"})", 0, 0, 3, 1.0},
        {R"({"Spatialization":[]})", 0, 0, 0, 1.0},
        {R"({"Spatialization":["Right"]})", -4, 0, 0, 0.0},
        {R"({"Spatialization":1})", -4, 0, 0, 0.0},
        {R"({"Gain":2})", 0, 0, 0, 2.0},
        {R"({"Gain":-0.5})", 0, 0, 0, -0.5},
        {R"({"Gain":"2"})", -5, 0, 0, 0.0},
        {R"({"Gain":true})", -5, 0, 0, 0.0},
        {R"({"Gain":[2]})", -5, 0, 0, 0.0},
        {R"({"Gain":null})", 0, 0, 0, 1.0},
        {R"({"Gain":{}})", 0, 0, 0, 1.0},
    };
    for (const Case& c : cases) {
        // m_sign is preset to 1 and the gain to 0.0, so the checks show that parsing keeps m_sign,
        // sets the gain to 1.0 when none is given and sets both reserved fields to -1.
        HapticCommand::Target pair{Vornel::CommandData{}, 0.0};
        pair.first.m_sign = 1;
        EXPECT_EQ(Vornel::ParseTarget(json::parse(c.target), &pair), c.result) << c.target;
        if (c.result < 0)
            continue;
        EXPECT_EQ(pair.first.m_sign, 1) << c.target;
        EXPECT_EQ(pair.first.m_group, c.group) << c.target;
        EXPECT_EQ(pair.first.m_side, c.side) << c.target;
        EXPECT_EQ(pair.second, c.gain) << c.target;
        EXPECT_EQ(pair.first.m_reserved0, -1);
        EXPECT_EQ(pair.first.m_reserved1, -1);
    }
    // A null output pointer gives -1 before the value is looked at.
    EXPECT_EQ(Vornel::ParseTarget(json::object(), nullptr), -1);
}

// "id=[entry,...]" per command in table order; an entry is its material name ("?" appended when
// it has no material) or "!" followed by its interrupted ids, each in <>.
std::string Describe(const Vornel::GameTable& table)
{
    std::string text;
    // Iterates the table in its own order, so the output follows the table's key order and not the
    // order of the configuration; in one case below, B is declared first yet prints after A.
    for (const auto& [id, entries] : table) {
        text += (text.empty() ? "" : " ") + id + "=[";
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const HapticCommand& e = entries[i];
            text += i ? "," : "";
            if (e.m_hapticEffect.empty()) {
                text += "!";
                for (const std::string& other : e.m_interruptsCommands)
                    text += "<" + other + ">";
            } else {
                // "?" marks an entry that was kept although no material was found for it (m_hmId
                // below 0).
                text += e.m_hapticEffect + (e.m_hmId >= 0 ? "" : "?");
            }
        }
        text += "]";
    }
    return text;
}

TEST_F(Config, Commands)
{
    struct Case {
        const char* config;
        const char* table;
    };
    // Commands need an object with a text id, and "ExternalCommands" is walked by its values, so
    // the bare object's single value "A" is not a command. "Haptic_Events" counts only as an
    // array, and failed events are skipped. "Interrupts_Commands" adds one trailing "!" entry:
    // "All" gives an empty id, and a list gives its ids. "all" or a list holding a non-text value
    // drops the whole command, while other types are ignored. A repeated id keeps the first
    // command.
    const Case cases[] = {
        {"null", ""},
        {R"({})", ""},
        {R"([1,2])", ""},
        {R"({"ExternalCommands":null})", ""},
        {R"({"ExternalCommands":[]})", ""},
        {R"({"ExternalCommands":[5,"A",null,{"External_Command_ID":5},{"Haptic_Events":[]}]})", ""},
        {R"({"ExternalCommands":[{"External_Command_ID":"A"}]})", "A=[]"},
        {R"({"ExternalCommands":{"k":{"External_Command_ID":"A"}}})", "A=[]"},
        {R"({"ExternalCommands":{"External_Command_ID":"A"}})", ""}, // walked as its one member value
        {R"({"ExternalCommands":[{"External_Command_ID":"A","Haptic_Events":[{"Haptic_Effect":"M"},null,
            {"Haptic_Effect":"Missing"},{"Haptic_Effect":"M","Loop":"5"},{"Mixing":"Merge"}]}]})",
         "A=[M,Missing?]"},
        {R"({"ExternalCommands":[{"External_Command_ID":"A","Haptic_Events":{"Haptic_Effect":"M"}}]})", "A=[]"},
        {R"({"ExternalCommands":[{"External_Command_ID":"A","Haptic_Events":[{"Haptic_Effect":"M"}],
            "Interrupts_Commands":"All"}]})",
         "A=[M,!<>]"},
        {R"({"ExternalCommands":[{"External_Command_ID":"A","Interrupts_Commands":"all"}]})", ""},
        {R"({"ExternalCommands":[{"External_Command_ID":"A","Interrupts_Commands":["B","","C"]}]})", "A=[!<B><><C>]"},
        {R"({"ExternalCommands":[{"External_Command_ID":"A","Interrupts_Commands":["B",1]}]})", ""},
        {R"({"ExternalCommands":[{"External_Command_ID":"A","Interrupts_Commands":[]}]})", "A=[!]"},
        {R"({"ExternalCommands":[{"External_Command_ID":"A","Interrupts_Commands":5}]})", "A=[]"},
        {R"({"ExternalCommands":[{"External_Command_ID":"A","Interrupts_Commands":{"x":"B"}}]})", "A=[]"},
        {R"({"ExternalCommands":[{"External_Command_ID":"A","Interrupts_Commands":null}]})", "A=[]"},
        {R"({"ExternalCommands":[{"External_Command_ID":"B"},{"External_Command_ID":"A","Interrupts_Commands":["B"],
            "Haptic_Events":[{"Haptic_Effect":"M"}]},{"External_Command_ID":"A"}]})",
         "A=[M,!<B>] B=[]"},
        // A command dropped for its interrupts does not claim its id.
        {R"({"ExternalCommands":[{"External_Command_ID":"A","Interrupts_Commands":"x"},
            {"External_Command_ID":"A","Haptic_Events":[{"Haptic_Effect":"M"}]}]})",
         "A=[M]"},
    };
    CoutCapture quiet;
    for (const Case& c : cases)
        EXPECT_EQ(Describe(Vornel::ParseGameConfig(json::parse(c.config), m_materials)), c.table) << c.config;
}

TEST_F(Config, TheMaterialsOfADroppedCommandAreAddedThenDeleted)
{
    // The second A repeats an id and B has a non-text interrupt id, so both are parsed in full,
    // adding materials, and are then dropped.
    const json config = json::parse(R"({"ExternalCommands":[
        {"External_Command_ID":"A","Haptic_Events":[{"Haptic_Effect":"M"}]},
        {"External_Command_ID":"A","Haptic_Events":[{"Haptic_Effect":"M"},{"Haptic_Effect":"M"}]},
        {"External_Command_ID":"B","Haptic_Events":[{"Haptic_Effect":"M"}],"Interrupts_Commands":[3]},
        {"External_Command_ID":"C","Haptic_Events":[{"Haptic_Effect":"M"}]}]})");
    CoutCapture out;
    CallLog log;
    const Vornel::GameTable table = Vornel::ParseGameConfig(config, m_materials);
    EXPECT_EQ(Describe(table), "A=[M] C=[M]");
    EXPECT_EQ(table.at("A")[0].m_hmId, 0);
    EXPECT_EQ(table.at("C")[0].m_hmId, 4);
    // Each added material prints "- id file", and ids keep counting through the dropped commands,
    // so C gets 4, not 2.
    EXPECT_EQ(out.Text(), "- 0 M.haps\n- 1 M.haps\n- 2 M.haps\n- 3 M.haps\n- 4 M.haps\n");
    EXPECT_EQ(log.Calls(), (Strings{"AddHM=0", "EventOverride 0 1", "AddHM=1", "EventOverride 1 1", "AddHM=2",
                                    "EventOverride 2 1", "DeleteHM 1", "ClearEvent 1", "DeleteHM 2", "ClearEvent 2",
                                    "AddHM=3", "EventOverride 3 1", "DeleteHM 3", "ClearEvent 3", "AddHM=4",
                                    "EventOverride 4 1"}));
    EXPECT_TRUE(log.Unlocked().empty());
    // Deleted materials report a length of -999 in the engine; the kept ones, 0 and 4, still have
    // a positive length.
    for (int id : {1, 2, 3})
        EXPECT_EQ(GetVibrationLength(id), -999.0) << id;
    for (int id : {0, 4})
        EXPECT_GT(GetVibrationLength(id), 0.0) << id;
}

} // namespace
