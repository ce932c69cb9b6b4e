// The pilot menu's two profile folder generators.
#include "service/BackendEngine.h"
#include "service/CommandProtocol.h"
#include "service/DebugLoop.h"
#include "service/PilotTexts.h"
#include "service/ProfileFiles.h"
#include "service/ProfileTexts.h"

#include <cctype>
#include <istream>
#include <map>
#include <ostream>
#include <set>
#include <vector>

namespace Vornel {

namespace {

constexpr std::streamsize kDiscardedLineMax = 1000;
constexpr const char* kNoProfileRoot = "Error: Unable to retrieve haptic folder.";

// A game name the generator may make a folder of: one the loader finds again by the same name
// (the empty name, which names the root itself, is left to the existence check)...
bool IsFolderGameName(const std::string& name)
{
    return IsSafeGameFolderName(name) && KeepsItsBytesAsName(name);
}

// ...and that the game can send back in its commands.
bool IsUsableGameName(const std::string& name)
{
    return IsFolderGameName(name) && IsSendableGameName(name);
}

std::string AsciiLower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The recorded ids a generated profile can play back, in recorded order; each one left out is
// named with the reason. The game's own text must find the entry (ASCII only) and the entry its
// material file, whose name must be one Windows makes as it is, and, since Windows names ignore
// case, must not be another id's file under other case ("Jump" and "jump" would share one file
// that the loader's exact match finds for one of them only).
std::vector<std::string> PlayableIds(std::ostream& out, const std::vector<std::string>& recorded)
{
    std::vector<std::string> ids;
    std::map<std::string, std::string> idOfFile; // lower-case base name -> the first id kept with it
    for (const std::string& id : recorded) {
        if (!IsPlayableCommandId(id)) {
            out << "No entry for the \"" << id << "\" command: only ASCII command ids can be played from a "
                   "profile." << std::endl;
            continue;
        }
        if (!IsInterruptCommandId(id)) {
            const std::string base = GetFileBaseName(id);
            if (!IsSafeFileName(base + ".haps")) {
                out << "No entry for the \"" << id << "\" command: its name cannot be used as a file name."
                    << std::endl;
                continue;
            }
            const auto owner = idOfFile.emplace(AsciiLower(base), id).first;
            if (GetFileBaseName(owner->second) != base) {
                out << "No entry for the \"" << id << "\" command: its haptic file would be the one of the \""
                    << owner->second << "\" command, as file names ignore case." << std::endl;
                continue;
            }
        }
        ids.push_back(id);
    }
    return ids;
}

// Writes a new file whole; false, after naming it, when it could not be.
bool WriteOrSay(std::ostream& out, const std::string& path, const std::string& text)
{
    if (WriteTextFile(path, text))
        return true;
    out << "Error: Unable to write file " << path << std::endl;
    return false;
}

// Creates a game's folder; false, after saying why, when it exists already or cannot be made.
bool CreateNewFolder(std::ostream& out, const std::string& folder, const char* existsMessage)
{
    switch (CreateFolder(folder)) {
    case FolderCreation::Created:
        return true;
    case FolderCreation::AlreadyExists:
        out << existsMessage << std::endl;
        return false;
    case FolderCreation::Failed:
        break;
    }
    out << "Error: Unable to create file" << std::endl;
    return false;
}

} // namespace

void DebugLoop::GenerateHapticFolderExample()
{
    m_out << '\n' << kStarLine << "\nHaptic Folder example generating\n" << kStarLine << "\n\n" << std::flush;
    if (CreateFolder(m_root) == FolderCreation::Failed) {
        m_out << kNoProfileRoot << std::endl;
        return;
    }
    m_out << "General haptic folder generated" << std::endl;

    const std::string folder = m_root + "HapticFolderExample";
    if (!CreateNewFolder(m_out, folder, "Error: Example folder already existing"))
        return;
    m_out << "Game haptic folder example generated" << std::endl;

    // The folder is new, so both files are too. One that cannot be written is named instead of
    // its line, and then the folder is not reported a success.
    const bool configWritten = WriteOrSay(m_out, folder + "/haptic.config", kExampleConfig);
    if (configWritten)
        m_out << "Config file generated" << std::endl;

    const bool materialWritten = WriteOrSay(m_out, folder + "/HapticEffectExample.haps", kExampleMaterial);
    if (materialWritten)
        m_out << "Haptic file generated" << std::endl;
    if (configWritten && materialWritten)
        m_out << "Haptic folder example generated with success!" << std::endl;
}

bool DebugLoop::ReadGameName(const std::string& takenMessage, bool refuseEmpty, std::string& name)
{
    m_in.clear();
    m_in.ignore(kDiscardedLineMax, '\n');
    std::string line;
    while (std::getline(m_in, line)) {
        // Refused: the empty name where asked; a name Windows would refuse, store otherwise or
        // take for a device (IsSafeFileName); one the ANSI code page changes; and one the game
        // cannot send back (a ';', or too long for a ring slot after "active;").
        if ((refuseEmpty && line.empty()) || !IsUsableGameName(line))
            m_out << "Invalid name. Please enter a name again:" << std::endl;
        else if (PathExists(m_root + line))
            m_out << takenMessage << std::endl;
        else {
            m_out << "Name correctly set." << std::endl;
            name = line;
            return true;
        }
    }
    return false;
}

bool DebugLoop::ChooseGameName(std::string& name)
{
    std::vector<std::string> candidates;
    for (const std::string& game : m_engine->RecordedGames()) {
        // Game names come from the ring: one that cannot be a folder of its own is never offered.
        if (!IsFolderGameName(game))
            m_out << game << " Deleted from game list : name cannot be used as a folder name";
        else if (!IsSendableGameName(game)) // fits after "load;", not after "active;"
            m_out << game << " Deleted from game list : name too long for the game to send back";
        else if (PathExists(m_root + game))
            m_out << game << " Deleted from game list : name is already used by another folder";
        else
            candidates.push_back(game);
    }
    m_out << " Please choose your game name. Note: The game name should match the game name sent by Iridel."
          << std::endl;

    if (candidates.empty()) {
        m_out << "No game name has been recorded. Please enter a game name. \"/\" and \"\\\" are forbiden characters."
              << std::endl;
        return ReadGameName("Name is already taken. Please type another name.", true, name);
    }

    const int count = static_cast<int>(candidates.size());
    m_out << count << " game names recorded. Please choose the one you want by entering the corresponding number:\n";
    for (int i = 0; i < count; ++i)
        m_out << i << " - " << candidates[static_cast<std::size_t>(i)] << '\n';
    m_out << count << " - Enter a custom name instead" << std::endl;
    int choice = -1;
    if (!ReadChoice(count + 1, choice))
        return false;
    if (choice < count) {
        name = candidates[static_cast<std::size_t>(choice)];
        return true;
    }
    m_out << "Please enter a custom game name. \"/\" and \"\\\" are forbiden characters." << std::endl;
    return ReadGameName("Name already taken. Please type another name.", false, name);
}

void DebugLoop::GenerateHapticFolderFromListenedCommands()
{
    m_out << '\n' << kStarLine << "\n Haptic Folder generating\n" << kStarLine << "\n\n";
    const std::vector<std::string> ids = PlayableIds(m_out, m_engine->RecordedEvents());
    if (ids.empty()) {
        m_out << "Error: no haptic event recorded." << std::endl;
        return;
    }

    std::string name;
    if (!ChooseGameName(name))
        return; // end of input: nothing is written

    m_out << "Generating files..." << std::endl;
    if (CreateFolder(m_root) == FolderCreation::Failed) {
        m_out << kNoProfileRoot << std::endl;
        return;
    }
    const std::string folder = m_root + name;
    if (!CreateNewFolder(m_out, folder, "Error: Haptic folder already existing"))
        return;

    // The folder is new, so every file is too.
    bool whole = WriteOrSay(m_out, folder + "/haptic.config", MakeFakeConfig(ids));
    if (whole)
        m_out << "Configuration file generated" << std::endl;

    std::set<std::string> bases;
    for (const std::string& id : ids) {
        if (IsInterruptCommandId(id))
            continue;
        const std::string base = GetFileBaseName(id);
        if (!bases.insert(base).second)
            continue; // another id of the same base has the file
        if (WriteOrSay(m_out, folder + "/" + base + ".haps", kExampleMaterial))
            m_out << base << ".haps genereted, linked to the \"" << id << "\" command." << std::endl;
        else
            whole = false;
    }
    if (!whole) {
        // What was recorded stays for another try, under another name or once this folder is removed.
        m_out << "Error: haptic folder incomplete, recording goes on." << std::endl;
        return;
    }

    m_out << "Haptics files generated" << std::endl;
    m_engine->StopRecording();
    m_out << kStarLine << "\n End of haptic file generation\n" << kStarLine << "\n\n";

    m_out << "Do you want to activate " << name << " configuration?\n0 - yes\n1 - no" << std::endl;
    int choice = -1;
    if (!ReadChoice(2, choice))
        return;
    if (choice == 1) {
        m_out << "Configuration not loaded.\n" << std::endl;
        return;
    }
    // The profile just written is what goes live, also over a table of that name loaded earlier
    // (its folder is gone, since this one was new); one that does not load activates nothing.
    switch (LoadGeneratedGame(name)) {
    case 0:
        break;
    case 1:
        m_out << "The configuration loaded earlier as " << name << " was unloaded: this one replaces it." << std::endl;
        break;
    default:
        m_out << "Error: configuration not up: the profile just written could not be loaded.\n" << std::endl;
        return;
    }
    m_out << "Configuration up!\n" << std::endl;
}

} // namespace Vornel
