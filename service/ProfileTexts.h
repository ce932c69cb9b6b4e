#pragma once
// The texts the profile folder generators write: the fixed example configuration and material,
// the configuration generated from recorded command ids, and the names derived from those ids.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Vornel {

// The example folder's haptic.config (350 characters, one line).
extern const char* const kExampleConfig;
// The example material, a version-5 .haps document (1,014 characters, one line); both generators
// write it.
extern const char* const kExampleMaterial;

// The haptic.config text for the recorded ids, indent 4, keys sorted; for no id at all the two
// ids "Dummy_Command_1" and "Dummy_Command_2". Bytes that are not UTF-8 are replaced.
std::string MakeFakeConfig(std::vector<std::string> ids);
// The same without the replacement of an empty list.
std::string MakeConfig(std::vector<std::string> ids);

nlohmann::json MakeFakeExternalCommands(const std::vector<std::string>& ids);
nlohmann::json MakeFakeEvents(const std::string& id);
nlohmann::json MakeFakeTargetingData();
nlohmann::json MakeFakeInterruptCommands(const std::string& id);

// path without its folders ('\\' then '/') and without its last extension.
std::string GetFileBaseName(std::string path);

// The text after the last '_' of an id, or nothing when it has none.
std::string CommandSuffix(const std::string& id);

// Whether a recorded id's entry only stops its "_ON" twin (suffix "OFF"): no material of its own.
bool IsInterruptCommandId(const std::string& id);

// The one rule for the names the generators give folders and material files: whether Windows
// makes an ordinary entry of exactly that name. Not empty nor longer than 255 characters, no
// character Windows refuses in names (< > : " / \ | ? *) nor control character, no trailing dot or
// blank (Windows drops them), and not a device name (CON, PRN, AUX, NUL, COM and LPT followed by a
// digit or by the ANSI code page's superscript one, two or three; any case), whatever follows its
// first dot.
bool IsSafeFileName(const std::string& name);

// Whether a recorded or typed game name can name a folder of its own under the profile root: the
// rule above, except that an empty name names the root itself and is left to the existence check
// like any other name.
bool IsSafeGameFolderName(const std::string& name);

// Whether the game can send the name back as the argument of "load", "active" and "unload": no
// ';' (it would end the argument) and no longer than one ring slot carries after "active;" or
// "unload;".
bool IsSendableGameName(const std::string& name);
constexpr std::size_t kLongestSendableGameName = 252;

// Whether a recorded command id can be written to a configuration and played back by the same
// text: only ASCII. The configuration is UTF-8 and matched byte for byte, while the game's texts
// keep the low byte of each UTF-16 unit and material files are named through the ANSI code page,
// so an id with any other byte never finds its entry or its material.
bool IsPlayableCommandId(const std::string& id);

} // namespace Vornel
