// The pilot menu's two profile folder generators.
#include "service/BackendEngine.h"
#include "service/CommandProtocol.h"
#include "service/DebugLoop.h"
#include "service/PilotTexts.h"
#include "service/ProfileFiles.h"
#include "service/ProfileTexts.h"

#include <istream>
#include <ostream>
#include <vector>

namespace Vornel {

namespace {

constexpr std::streamsize kDiscardedLineMax = 1000;

// A game name the generator may make a folder of: one the loader finds again by the same name.
bool IsUsableGameName(const std::string& name)
{
    return IsSafeGameFolderName(name) && KeepsItsBytesAsName(name);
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
    if (CreateFolder(m_root) == FolderCreation::Failed)
        return;
    m_out << "General haptic folder generated" << std::endl;

    const std::string folder = m_root + "HapticFolderExample";
    if (!CreateNewFolder(m_out, folder, "Error: Example folder already existing"))
        return;
    m_out << "Game haptic folder example generated" << std::endl;

    const std::string config = folder + "/haptic.config";
    if (!PathExists(config))
        WriteTextFile(config, kExampleConfig);
    m_out << "Config file generated" << std::endl;

    const std::string material = folder + "/HapticEffectExample.haps";
    if (!PathExists(material))
        WriteTextFile(material, kExampleMaterial);
    m_out << "Haptic file generated\nHaptic folder example generated with success!" << std::endl;
}

bool DebugLoop::ReadGameName(const std::string& takenMessage, bool refuseEmpty, std::string& name)
{
    m_in.clear();
    m_in.ignore(kDiscardedLineMax, '\n');
    std::string line;
    while (std::getline(m_in, line)) {
        // Besides '/' and '\\', every name Windows would change or take for a device.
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
        if (!IsUsableGameName(game))
            m_out << game << " Deleted from game list : name cannot be used as a folder name";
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
    std::vector<std::string> ids;
    for (const std::string& id : m_engine->RecordedEvents()) {
        // An id the game's own text could never match again is left out of the profile.
        if (IsPlayableCommandId(id))
            ids.push_back(id);
        else
            m_out << "No entry for the \"" << id << "\" command: only ASCII command ids can be played from a "
                     "profile." << std::endl;
    }
    if (ids.empty()) {
        m_out << "Error: no haptic event recorded." << std::endl;
        return;
    }

    std::string name;
    if (!ChooseGameName(name))
        return; // end of input: nothing is written

    m_out << "Generating files..." << std::endl;
    if (CreateFolder(m_root) == FolderCreation::Failed) {
        m_out << "Error: Unable to retrieve haptic folder." << std::endl;
        return;
    }
    const std::string folder = m_root + name;
    if (!CreateNewFolder(m_out, folder, "Error: Haptic folder already existing"))
        return;

    const std::string config = folder + "/haptic.config";
    if (!PathExists(config))
        WriteTextFile(config, MakeFakeConfig(ids));
    m_out << "Configuration file generated" << std::endl;

    for (const std::string& id : ids) {
        if (id.find('_') != std::string::npos && CommandSuffix(id) == "OFF")
            continue;
        const std::string base = GetFileBaseName(id);
        // Command ids come from the ring: a name Windows would not take as a plain file gets none.
        if (!IsSafeFileName(base)) {
            m_out << "No haptic file for the \"" << id << "\" command: its name cannot be used as a file name."
                  << std::endl;
            continue;
        }
        const std::string material = folder + "/" + base + ".haps";
        if (PathExists(material))
            continue;
        WriteTextFile(material, kExampleMaterial);
        m_out << base << ".haps genereted, linked to the \"" << id << "\" command." << std::endl;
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
    ExecuteCommand("load;" + name);
    ExecuteCommand("active;" + name);
    m_out << "Configuration up!\n" << std::endl;
}

} // namespace Vornel
