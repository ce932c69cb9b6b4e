/*
 * Builds the haptic.config text from recorded command ids and checks names for the generators. An
 * id whose suffix after its last '_' is OFF becomes an interrupt of its _ON twin. Any other id
 * gets one event on its base name, with Loop 1 and Override, except that ON gets an endless loop
 * with Merge and MERGE gets Merge. The name checks test Windows naming rules, the room in a ring
 * slot and ASCII.
 */
#include "service/ProfileTexts.h"

#include "service/CommandRing.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace Vornel {

using nlohmann::json;

const char* const kExampleConfig =
    R"({"ExternalCommands":[{"External_Command_ID":"Command1","Haptic_Events":[{"Haptic_Effect":)"
    R"("HapticEffectExample","Mixing":"Merge","Targeting":[{"Target":"All","Spatialization":"Global",)"
    R"("Gain":0.8}]}]},{"External_Command_ID":"Command2","Haptic_Events":[{"Haptic_Effect":)"
    R"("HapticEffectExample","Targeting":[{"Target":"Hand","Spatialization":"Right"}]}]}]})";

const char* const kExampleMaterial =
    R"({"m_HDFlag":0,"m_description":"","m_gain":1.0,"m_length_unit":7,)"
    R"("m_stiffness":{"m_gain":1.0,"m_loop":0,"m_maximum":1.0,"m_melodies":[],"m_signalEvaluationMethod":3},)"
    R"("m_texture":{"m_gain":1.0,"m_loop":0,"m_maximum":1.0,"m_melodies":[],"m_signalEvaluationMethod":3},)"
    R"("m_time_unit":0,"m_version":"5",)"
    R"("m_vibration":{"m_gain":1.0,"m_loop":0,"m_maximum":1.0,"m_melodies":[)"
    R"({"m_gain":1.0,"m_mute":0,"m_notes":[]},)"
    R"({"m_gain":1.0,"m_mute":0,"m_notes":[{"m_gain":1.0,"m_hapticEffect":{)"
    R"("m_amplitudeModulation":{"m_extrapolationStrategy":0,"m_keyframes":[)"
    R"({"m_inSlope":0.0,"m_outSlope":0.0,"m_time":0.0,"m_value":1.0},)"
    R"({"m_inSlope":0.0,"m_outSlope":0.0,"m_time":0.20114699999999996,"m_value":0.2505588949480868}]},)"
    R"("m_frequencyModulation":{"m_extrapolationStrategy":0,"m_keyframes":[)"
    R"({"m_inSlope":0.0,"m_outSlope":0.0,"m_time":0.0,"m_value":150.0},)"
    R"({"m_inSlope":0.0,"m_outSlope":0.0,"m_time":0.20114699999999996,"m_value":150.0}]}},)"
    R"("m_length":0.20114699999999996,"m_priority":1,"m_startingPoint":0.0}]}],"m_signalEvaluationMethod":3}})";

std::string CommandSuffix(const std::string& id)
{
    const std::size_t underscore = id.rfind('_');
    // "Door_Open_ON" gives "ON"; an id ending in '_' gives an empty suffix.
    return underscore == std::string::npos ? std::string() : id.substr(underscore + 1);
}

bool IsInterruptCommandId(const std::string& id)
{
    return id.find('_') != std::string::npos && CommandSuffix(id) == "OFF";
}

json MakeFakeTargetingData()
{
    // Every generated event plays on every target at gain 1 with global spatialization.
    return json::array({{{"Gain", 1.0}, {"Spatialization", "Global"}, {"Target", "All"}}});
}

json MakeFakeEvents(const std::string& id)
{
    // The effect is named by the id's base name, so slashes and dots in an id cut it: "a/b.c_ON"
    // gives "b".
    json event = {{"Haptic_Effect", GetFileBaseName(id)},
                  {"Loop", 1},
                  {"Mixing", "Override"},
                  {"Targeting", MakeFakeTargetingData()}};
    if (id.find('_') != std::string::npos) {
        const std::string suffix = CommandSuffix(id);
        if (suffix == "ON") {
            // For ON ids the loop count 1 is replaced by the text "infinity", so "Loop" holds a
            // number or a string depending on the id.
            event["Loop"] = "infinity";
            event["Mixing"] = "Merge";
        } else if (suffix == "MERGE") {
            event["Mixing"] = "Merge";
        }
    }
    return json::array({event});
}

json MakeFakeInterruptCommands(const std::string& id)
{
    // Keeps everything up to and including the last '_' and appends ON: "Door_OFF" gives
    // "Door_ON". With no '_' at all, npos + 1 wraps to 0 and the result is just "ON".
    return json::array({id.substr(0, id.rfind('_') + 1) + "ON"});
}

json MakeFakeExternalCommands(const std::vector<std::string>& ids)
{
    json commands = json::array();
    for (const std::string& id : ids) {
        json command = {{"External_Command_ID", id}};
        if (IsInterruptCommandId(id))
            command["Interrupts_Commands"] = MakeFakeInterruptCommands(id);
        else
            command["Haptic_Events"] = MakeFakeEvents(id);
        commands.push_back(std::move(command));
    }
    return commands;
}

std::string MakeConfig(std::vector<std::string> ids)
{
    const json config = {{"ExternalCommands", MakeFakeExternalCommands(ids)}};
    // Ids come from the ring narrowed to bytes: replace what is not UTF-8 rather than fail.
    return config.dump(4, ' ', false, json::error_handler_t::replace);
}

std::string MakeFakeConfig(std::vector<std::string> ids)
{
    if (ids.empty())
        ids = {"Dummy_Command_1", "Dummy_Command_2"};
    return MakeConfig(std::move(ids));
}

std::string GetFileBaseName(std::string path)
{
    // Both separators are stripped in turn, so "a\\b/c.d" ends as "c"; a dot in a folder name is
    // gone before the extension is searched, and "x.tar.gz" gives "x.tar".
    const std::size_t backslash = path.rfind('\\');
    if (backslash != std::string::npos)
        path.erase(0, backslash + 1);
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        path.erase(0, slash + 1);
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos)
        path.erase(dot);
    return path;
}

namespace {

bool IsControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsReservedDeviceName(const std::string& name)
{
    // Windows takes "NUL.txt" and "CON " for the devices as well.
    std::string stem = Upper(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    static const std::array<const char*, 4> plain = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(plain.begin(), plain.end(), stem) != plain.end())
        return true;
    // Only four-character stems reach the digit test: "com1" and "LPT9" are reserved, "COM10" is
    // not.
    if (stem.size() != 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0))
        return false;
    // The superscripts one, two and three of the ANSI code page count as digits here too.
    const auto number = static_cast<unsigned char>(stem[3]);
    return std::isdigit(number) || number == 0xB9 || number == 0xB2 || number == 0xB3;
}

} // namespace

// The longest name of one entry on Windows (and on most other file systems).
constexpr std::size_t kLongestFileName = 255;

bool IsSafeFileName(const std::string& name)
{
    // Windows drops a trailing dot or blank, so the entry made would not bear the name asked for.
    if (name.empty() || name.size() > kLongestFileName || name.back() == '.' || name.back() == ' ')
        return false;
    // Bytes above 0x7F are not refused by this test.
    const std::string refused = "<>:\"/\\|?*";
    if (std::any_of(name.begin(), name.end(),
                    [&](char c) { return IsControl(c) || refused.find(c) != std::string::npos; }))
        return false;
    return !IsReservedDeviceName(name);
}

bool IsSafeGameFolderName(const std::string& name)
{
    return name.empty() || IsSafeFileName(name);
}

// 252 name characters, the 7 of "unload;" and one NUL make 260 units; changing either constant
// stops the build until the other follows.
static_assert(kLongestSendableGameName + std::char_traits<char>::length("unload;") + 1 == kRingSlotUnits,
              "the longest verb, its ';', the name and the NUL fill one ring slot");

bool IsSendableGameName(const std::string& name)
{
    // A name of exactly 252 bytes still passes; 253 does not.
    return name.find(';') == std::string::npos && name.size() <= kLongestSendableGameName;
}

bool IsPlayableCommandId(const std::string& id)
{
    // Every byte up to 0x7F passes, control characters included, and an empty id is playable.
    return std::none_of(id.begin(), id.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
}

} // namespace Vornel
