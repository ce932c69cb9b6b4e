/*
 * Builds the text of two game profiles and writes each one as a folder holding a haptic.config of
 * external commands and one .haps material file per command. Entry assembles one command's JSON
 * from a command ID, a material name, a targeting array and a loop count. ConstantMaterial
 * assembles material JSON whose vibration is a single note of fixed amplitude at 150 over a given
 * length. BenchCommand, WearableTargets and BenchLoops derive the bench game's command names,
 * wearables and looping from the index k, so WriteProfiles and BenchDevice agree on them.
 */
#include "ChainProfiles.h"

#include <cstdio>
#include <fstream>

namespace Chain {

namespace {

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    // Truncating means text from an earlier run never survives past the new end.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

std::string Number(double value)
{
    char text[32];
    // %.6g keeps at most six significant digits without trailing zeros: 0.1 is written as 0.1, and
    // 0.5 + 0.015 * 3 as 0.545.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string Entry(const std::string& command, const std::string& material, const std::string& targeting, int loop)
{
    std::string entry = R"({"External_Command_ID": ")" + command + R"(", "Haptic_Events": [{"Haptic_Effect": ")"
        + material + R"(", "Mixing": "Merge", )";
    // A loop of 0 leaves the Loop key out, so non-looping commands carry no Loop field at all.
    if (loop != 0)
        entry += R"("Loop": )" + std::to_string(loop) + ", ";
    return entry + R"("Targeting": )" + targeting + "}]}";
}

void WriteGame(const std::filesystem::path& folder, const std::vector<std::string>& entries,
               const std::vector<std::pair<std::string, std::string>>& materials)
{
    std::filesystem::create_directories(folder);
    std::string config = "{\"ExternalCommands\": [\n";
    // Every entry except the last gets a trailing comma, which keeps the array valid JSON; an
    // empty list gives an empty array.
    for (std::size_t i = 0; i < entries.size(); ++i)
        config += "  " + entries[i] + (i + 1 < entries.size() ? ",\n" : "\n");
    WriteText(folder / "haptic.config", config + "]}\n");
    // Each material file is named after its material, which is the name the entry's Haptic_Effect
    // refers to.
    for (const auto& material : materials)
        WriteText(folder / (material.first + ".haps"), material.second);
}

} // namespace

const std::vector<WearableTarget>& WearableTargets()
{
    // A function-local static is built once on first use, so the references handed out by
    // BenchDevice stay valid after the call. Index 0 is the vest, which the cycle game uses.
    static const std::vector<WearableTarget> targets = {
        {"vest", R"([{"Target": "Chest", "Spatialization": "Center"}])"},
        {"headband", R"([{"Target": "Head", "Spatialization": "Center"}])"},
        {"sleeve_right", R"([{"Target": "Upper_arm", "Spatialization": "Right"}, {"Target": "Lower_arm", "Spatialization": "Right"}])"},
        {"sleeve_left", R"([{"Target": "Upper_arm", "Spatialization": "Left"}, {"Target": "Lower_arm", "Spatialization": "Left"}])"},
        {"glove_right", R"([{"Target": "Hand", "Spatialization": "Right"}])"},
        {"glove_left", R"([{"Target": "Hand", "Spatialization": "Left"}])"},
        {"shoe_right", R"([{"Target": "Foot", "Spatialization": "Right"}])"},
        {"shoe_left", R"([{"Target": "Foot", "Spatialization": "Left"}])"},
    };
    return targets;
}

std::string ConstantMaterial(double lengthSeconds, double amplitude)
{
    const std::string length = Number(lengthSeconds);
    const std::string value = Number(amplitude);
    // Stiffness and texture both get this track with no melodies, so only the vibration track
    // carries a signal.
    const std::string empty = R"({"m_gain":1.0,"m_loop":0,"m_maximum":1.0,"m_melodies":[],"m_signalEvaluationMethod":3})";
    return R"({"m_HDFlag":0,"m_description":"","m_gain":1.0,"m_length_unit":7,"m_stiffness":)" + empty
        + R"(,"m_texture":)" + empty
        + R"(,"m_time_unit":0,"m_version":"5","m_vibration":{"m_gain":1.0,"m_loop":0,"m_maximum":1.0,"m_melodies":[)"
        + R"({"m_gain":1.0,"m_mute":0,"m_notes":[]},)" // melody 0 is the transient track
        + R"({"m_gain":1.0,"m_mute":0,"m_notes":[{"m_gain":1.0,"m_hapticEffect":{"m_amplitudeModulation":)"
        + R"({"m_extrapolationStrategy":0,"m_keyframes":[{"m_inSlope":0.0,"m_outSlope":0.0,"m_time":0.0,"m_value":)" + value
        + R"(},{"m_inSlope":0.0,"m_outSlope":0.0,"m_time":)" + length + R"(,"m_value":)" + value + "}]},"
        + R"("m_frequencyModulation":{"m_extrapolationStrategy":0,"m_keyframes":[{"m_inSlope":0.0,"m_outSlope":0.0,"m_time":0.0,"m_value":150.0},)"
        + R"({"m_inSlope":0.0,"m_outSlope":0.0,"m_time":)" + length + R"(,"m_value":150.0}]}},"m_length":)" + length
        + R"(,"m_priority":1,"m_startingPoint":0.0}]}],"m_signalEvaluationMethod":3}})";
}

std::string BenchCommand(int k)
{
    char text[8];
    std::snprintf(text, sizeof text, "C%02d", k);
    return text;
}

const std::string& BenchDevice(int k)
{
    // This is the same modulo WriteProfiles uses: k = 9 gives index 1, the headband.
    return WearableTargets()[static_cast<std::size_t>(k) % WearableTargets().size()].device;
}

bool BenchLoops(int k)
{
    // kBenchCommands is 32, so commands 16 to 31 loop.
    return k >= kBenchCommands / 2;
}

void WriteProfiles(const std::filesystem::path& root)
{
    std::vector<std::string> entries;
    std::vector<std::pair<std::string, std::string>> materials;
    for (int k = 0; k < kBenchCommands; ++k) {
        // The material reuses the command's digits: command C05 gets material M05.
        const std::string material = "M" + BenchCommand(k).substr(1);
        const WearableTarget& target = WearableTargets()[static_cast<std::size_t>(k) % WearableTargets().size()];
        entries.push_back(Entry(BenchCommand(k), material, target.targeting, BenchLoops(k) ? 3 : 0));
        // Each material lasts 0.1 s and its amplitude rises 0.015 per command, from 0.5 at k = 0
        // to 0.965 at k = 31, so no two bench commands play the same material.
        materials.emplace_back(material, ConstantMaterial(0.1, 0.5 + 0.015 * k));
    }
    WriteGame(root / kBenchGame, entries, materials);

    entries.clear();
    materials.clear();
    // In the cycle game, odd k loop twice, and lengths grow 0.01 s per k from 0.05 s to 0.14 s at
    // amplitude 0.6.
    for (int k = 0; k < 10; ++k) {
        const std::string material = "N" + std::to_string(k);
        entries.push_back(Entry("K" + std::to_string(k), material, WearableTargets()[0].targeting, k % 2 ? 2 : 0));
        materials.emplace_back(material, ConstantMaterial(0.05 + 0.01 * k, 0.6));
    }
    WriteGame(root / kCycleGame, entries, materials);
}

} // namespace Chain
