#pragma once
// Reads a game's profile folder into its command table: the folder of the game's exact name under
// "../HapticFolders/" (relative to the working directory) holds one configuration file (extension
// "config") and the material documents (extension "haps") that it names. Every kept entry's
// material is added to the engine; materials of commands that cannot be kept are deleted again.
#include "service/HapticCommand.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace Vornel {

// The folder that holds one folder per game profile.
inline constexpr const char* kHapticFoldersRoot = "../HapticFolders/";

// Finds the game's folder by listing the root (a name is never joined into a path, so ".." or a
// name with separators finds nothing) and reads it; prints the loader's messages. The empty table
// on any failure.
GameTable LoadGameHapticFolder(std::string gameName);

// The table of a parsed configuration; materials are the listed "haps" files. The empty table for
// a null document or one without commands. A failure (an allocation) takes every material it
// added out of the engine again and is thrown on.
GameTable ParseGameConfig(const nlohmann::json& document, const std::vector<std::filesystem::path>& materials);

// Fills the entry from one element of "Haptic_Events" and adds its material: -1 null value (or no
// entry), -2 bad "Haptic_Effect", -3 bad "Mixing" or "Loop"; 0 when the entry is kept, also when
// no material could be added for it.
int ParseHapticCommand(const nlohmann::json& event, HapticCommand* entry,
                       const std::vector<std::filesystem::path>& materials);

// Fills the pair from one element of "Targeting": -1 null value (or no pair), -3 bad "Target",
// -4 bad "Spatialization", -5 bad "Gain", 0 filled.
int ParseTarget(const nlohmann::json& target, HapticCommand::Target* pair);

// Adds the listed material document "<name>.haps" to the engine: its id, -2 when none is listed,
// -1 when it cannot be opened or the engine rejects it.
int LoadHapticMaterial(std::string name, const std::vector<std::filesystem::path>& materials);

} // namespace Vornel
