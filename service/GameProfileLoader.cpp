#include "service/GameProfileLoader.h"

#include "service/EngineCalls.h"
#include "service/PendingEvents.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <iostream>
#include <mutex>
#include <system_error>

namespace Vornel {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A file name as UTF-8 (the configuration's text is UTF-8); empty when it cannot be converted,
// which matches no material name.
std::string FileNameText(const fs::path& path)
{
    try {
        return path.filename().u8string();
    } catch (const std::exception&) {
        return {};
    }
}

// Game names arrive as 8-bit text narrowed from UTF-16 (one byte per unit), so on Windows each
// byte is widened back before comparing with the folder's name.
bool IsNamed(const fs::path& path, const std::string& name)
{
    const fs::path::string_type fileName = path.filename().native();
    if (fileName.size() != name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (static_cast<fs::path::value_type>(static_cast<unsigned char>(name[i])) != fileName[i])
            return false;
    return true;
}

// The text after the last '.' of the name; empty without '.'.
std::string Extension(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

// The file's lines joined without line ends; false when it cannot be opened (a folder cannot).
bool ReadJoinedLines(const fs::path& path, std::string& text)
{
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return false;
    std::ifstream in(path);
    if (!in)
        return false;
    text.clear();
    for (std::string line; std::getline(in, line);)
        text += line;
    return true;
}

// An integer as a typed read takes it: booleans count 1 and 0, fractions are cut towards zero;
// numbers beyond the int range saturate.
bool ReadInt(const json& value, std::int32_t& out)
{
    if (value.is_boolean()) {
        out = value.get<bool>() ? 1 : 0;
        return true;
    }
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        out = v > static_cast<std::uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(v);
        return true;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        out = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
        return true;
    }
    if (value.is_number_float()) {
        const double v = std::trunc(value.get<double>());
        out = v >= static_cast<double>(INT32_MAX) ? INT32_MAX
            : v <= static_cast<double>(INT32_MIN) ? INT32_MIN
                                                  : static_cast<std::int32_t>(v);
        return true;
    }
    return false;
}

// A side or group name: absent, null or an empty list or object gives the default; any other
// non-string value fails.
bool ReadName(const json& target, const char* key, std::int32_t (*lookup)(const std::string&),
              std::int32_t& out)
{
    const auto it = target.find(key);
    if (it == target.end() || it->empty()) {
        out = 0;
        return true;
    }
    if (!it->is_string())
        return false;
    out = lookup(it->get_ref<const std::string&>());
    return true;
}

} // namespace

int ParseTarget(const json& target, HapticCommand::Target* pair)
{
    if (!pair || target.is_null())
        return -1;
    if (!ReadName(target, "Target", &BodyPartFromString, pair->first.m_group))
        return -3;
    if (!ReadName(target, "Spatialization", &LateralFromString, pair->first.m_side))
        return -4;
    const auto gain = target.find("Gain");
    if (gain == target.end() || gain->empty()) {
        pair->second = 1.0;
    } else {
        if (!gain->is_number())
            return -5;
        pair->second = gain->get<double>();
    }
    return 0;
}

int LoadHapticMaterial(std::string name, const std::vector<fs::path>& materials)
{
    const std::string fileName = name + ".haps";
    const fs::path* found = nullptr;
    for (const fs::path& path : materials)
        if (FileNameText(path) == fileName) {
            found = &path;
            break;
        }
    if (!found)
        return -2;
    std::string text;
    if (!ReadJoinedLines(*found, text)) {
        std::cout << "Error : unable to open haptic material." << std::endl;
        return -1;
    }
    int id;
    {
        std::lock_guard<EngineMutex> lock(pendingEventsMutex);
        id = Engine().AddHM(text.c_str());
    }
    std::cout << "- " << id << " " << fileName << std::endl;
    return id;
}

int ParseHapticCommand(const json& event, HapticCommand* entry, const std::vector<fs::path>& materials)
{
    if (!entry || event.is_null())
        return -1;
    const auto effect = event.find("Haptic_Effect");
    if (effect == event.end() || !effect->is_string())
        return -2;
    entry->m_hapticEffect = effect->get<std::string>();

    const auto mixing = event.find("Mixing");
    if (mixing == event.end()) {
        entry->m_mixing = MixingOverride;
    } else {
        if (!mixing->is_string())
            return -3;
        entry->m_mixing = MixingFromString(mixing->get_ref<const std::string&>());
    }

    const auto loop = event.find("Loop");
    if (loop != event.end() && !ReadInt(*loop, entry->m_loop)) {
        if (!loop->is_string() || loop->get_ref<const std::string&>() != "infinity")
            return -3;
        entry->m_loop = -1;
    }

    const auto targeting = event.find("Targeting");
    if (targeting != event.end())
        for (const json& element : *targeting) {
            HapticCommand::Target pair{CommandData{}, 0.0};
            pair.first.m_sign = 1;
            if (ParseTarget(element, &pair) >= 0)
                entry->m_targets.push_back(pair);
        }

    const int id = LoadHapticMaterial(entry->m_hapticEffect, materials);
    if (id >= 0) {
        entry->m_hmId = id;
        std::lock_guard<EngineMutex> lock(pendingEventsMutex);
        Engine().EventOverride(id, entry->m_mixing == MixingOverride);
    }
    return 0;
}

GameTable ParseGameConfig(const json& document, const std::vector<fs::path>& materials)
{
    GameTable table;
    const auto commands = document.find("ExternalCommands");
    if (commands == document.end())
        return table;
    // Every material added so far is held by the table or by the command being read, so that a
    // failure (an allocation) can take them all out of the engine again.
    std::vector<HapticCommand> entries;
    try {
        for (const json& command : *commands) {
            entries.clear();
            const auto id = command.find("External_Command_ID");
            if (id == command.end() || !id->is_string())
                continue;

            const auto events = command.find("Haptic_Events");
            if (events != command.end())
                for (const json& event : *events) {
                    // In place before its material is added: nothing throws once it is.
                    entries.emplace_back();
                    if (ParseHapticCommand(event, &entries.back(), materials) < 0)
                        entries.pop_back();
                }

            // "All" or a list of ids makes an interrupt entry; any other text or a list holding
            // something else drops the command; a value of another type is ignored.
            bool keep = true;
            const auto interrupts = command.find("Interrupts_Commands");
            if (interrupts != command.end() && (interrupts->is_string() || interrupts->is_array())) {
                HapticCommand entry;
                if (interrupts->is_string()) {
                    keep = interrupts->get_ref<const std::string&>() == "All";
                    entry.m_interruptsCommands.emplace_back();
                } else {
                    for (const json& other : *interrupts) {
                        if (!other.is_string()) {
                            keep = false;
                            break;
                        }
                        entry.m_interruptsCommands.push_back(other.get<std::string>());
                    }
                }
                if (keep)
                    entries.push_back(std::move(entry));
            }

            // A dropped command's materials were added all the same; nothing can play them.
            if (!keep || table.count(id->get_ref<const std::string&>()) != 0)
                DeleteUnplayedMaterials(entries);
            else
                table.emplace(id->get<std::string>(), std::move(entries)); // moves only once stored
        }
    } catch (...) {
        DeleteUnplayedMaterials(table);
        DeleteUnplayedMaterials(entries);
        throw;
    }
    return table;
}

GameTable LoadGameHapticFolder(std::string gameName)
{
    std::cout << "Loading new game haptic effects...\n" << std::endl;

    std::error_code ec;
    fs::directory_iterator root(fs::path(kHapticFoldersRoot), ec);
    fs::path folder;
    bool found = false;
    for (; !ec && root != fs::directory_iterator(); root.increment(ec))
        if (IsNamed(root->path(), gameName)) {
            folder = root->path();
            found = true;
            break;
        }
    if (ec) {
        std::cout << "Error while retrieving the haptic folder of the game. Loading failed\n" << std::endl;
        return {};
    }
    if (!found) {
        std::cout << "Error while retreiving the haptic folder of the game. Haptic folder not found. \n"
                  << std::endl;
        return {};
    }
    std::cout << "finding Hmath...\n" << std::endl;

    try {
        std::vector<fs::path> materials;
        fs::path config;
        bool hasConfig = false;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            const std::string extension = Extension(FileNameText(entry.path()));
            if (extension == "haps") {
                materials.push_back(entry.path());
            } else if (extension == "config") {
                config = entry.path();
                hasConfig = true;
            }
        }
        json document;
        std::string text;
        if (hasConfig && ReadJoinedLines(config, text))
            document = json::parse(text);
        else
            std::cout << "Error : unable to open haptic material." << std::endl;
        return ParseGameConfig(document, materials);
    } catch (const std::exception&) {
        std::cout << "Error : loading failed." << std::endl;
        return {};
    }
}

} // namespace Vornel
