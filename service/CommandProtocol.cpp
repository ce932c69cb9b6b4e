#include "service/CommandProtocol.h"

#include "service/EngineCalls.h"
#include "service/GameProfileLoader.h"
#include "service/PendingEvents.h"

#include <mutex>
#include <sstream>

namespace Vornel {

std::map<std::string, GameTable> gameTables;
std::string activeGame;

namespace {

// Serialises whole command executions; taken before pendingEventsMutex.
std::mutex commandExecutionMutex;

// The text up to the next ';' or the end, the ';' consumed; false when nothing is left (a ';'
// right away gives a present, empty field).
bool ReadField(std::istream& in, std::string& field)
{
    return static_cast<bool>(std::getline(in, field, ';'));
}

// Stores a table under a game name not loaded yet. Throws only before anything changed, the table
// then left as it was.
void InsertTable(const std::string& game, GameTable& table)
{
    std::map<std::string, GameTable> staged; // the node is made before the table moves into it
    staged.emplace(game, GameTable{}).first->second.swap(table);
    gameTables.insert(staged.extract(staged.begin()));
}

} // namespace

std::vector<HapticCommand> GetHapticCommands(const std::string& commandId)
{
    const auto game = gameTables.find(activeGame);
    if (game == gameTables.end())
        return {};
    const auto command = game->second.find(commandId);
    if (command == game->second.end())
        return {};
    return command->second;
}

int RemoveTargetsFromActiveGame(const std::vector<CommandData>& targets)
{
    const auto game = gameTables.find(activeGame);
    if (game == gameTables.end())
        return -1;
    for (const auto& command : game->second)
        for (const HapticCommand& entry : command.second)
            entry.RemoveTargets(targets);
    return 0;
}

int ActivateGame(std::istream& rest)
{
    std::string game;
    if (!ReadField(rest, game))
        return -1;
    if (gameTables.count(game) == 0)
        return -2;
    activeGame = game;
    return 0;
}

int LoadGame(std::istream& rest)
{
    std::string game;
    if (!ReadField(rest, game))
        return -2;
    GameTable table = LoadGameHapticFolder(game);
    if (table.empty())
        return -3;
    if (gameTables.count(game) != 0) {
        // The first reading stays; nothing can reach the materials this one added.
        DeleteUnplayedMaterials(table);
        return 0;
    }
    try {
        InsertTable(game, table);
    } catch (...) {
        DeleteUnplayedMaterials(table);
        throw;
    }
    return 0;
}

int PlayCommand(std::istream& rest)
{
    std::string commandId;
    if (!ReadField(rest, commandId))
        return -1;
    const std::vector<HapticCommand> entries = GetHapticCommands(commandId);
    for (const HapticCommand& entry : entries)
        for (const std::string& other : entry.m_interruptsCommands) {
            std::istringstream argument(other); // "" has no argument: stops every event
            StopCommand(argument);
        }
    std::lock_guard<EngineMutex> lock(pendingEventsMutex);
    for (const HapticCommand& entry : entries)
        if (entry.m_hmId >= 0) {
            entry.ApplyTargets();
            pendingEvents.push(entry.m_hmId);
        }
    return 0;
}

int StopCommand(std::istream& rest)
{
    std::string commandId;
    if (!ReadField(rest, commandId)) {
        std::lock_guard<EngineMutex> lock(pendingEventsMutex);
        Engine().StopAllEvents();
        return 0;
    }
    for (const HapticCommand& entry : GetHapticCommands(commandId))
        entry.Stop();
    return 0;
}

int UnloadGame(std::istream& rest)
{
    std::string game;
    if (!ReadField(rest, game))
        return -1;
    const auto it = gameTables.find(game);
    if (it == gameTables.end())
        return -2;
    {
        std::lock_guard<EngineMutex> lock(pendingEventsMutex);
        DeleteMaterials(it->second);
    }
    gameTables.erase(it);
    if (activeGame == game)
        activeGame.clear();
    return 0;
}

int ReplaceGameTable(const std::string& game, GameTable table)
{
    try {
        // Whatever allocates comes first: once the earlier materials are deleted, nothing throws.
        std::string active = game;
        const auto earlier = gameTables.find(game);
        const bool replacing = earlier != gameTables.end();
        if (replacing) {
            std::lock_guard<EngineMutex> engineLock(pendingEventsMutex);
            DeleteMaterials(earlier->second); // fails before the first deletion, if at all
            earlier->second.swap(table);
        } else {
            InsertTable(game, table);
        }
        activeGame.swap(active);
        return replacing ? 1 : 0;
    } catch (const std::exception&) {
        // Nothing changed, and nothing else knows the new materials.
        DeleteUnplayedMaterials(table);
        return -3;
    }
}

int LoadGeneratedGame(const std::string& game)
{
    std::lock_guard<std::mutex> lock(commandExecutionMutex);
    GameTable table;
    try {
        table = LoadGameHapticFolder(game);
    } catch (const std::exception&) {
        return -3; // as for a command: the pilot thread goes on
    }
    if (table.empty())
        return -3;
    return ReplaceGameTable(game, std::move(table));
}

int ExecuteCommand(std::string text)
{
    std::lock_guard<std::mutex> lock(commandExecutionMutex);
    std::istringstream in(text);
    std::string verb;
    if (!ReadField(in, verb))
        return -1;
    int (*handler)(std::istream&) = nullptr;
    switch (CommandTypeFromString(verb)) {
    case 'a': handler = &ActivateGame; break;
    case 'l': handler = &LoadGame; break;
    case 'p': handler = &PlayCommand; break;
    case 's': handler = &StopCommand; break;
    case 'u': handler = &UnloadGame; break;
    default: return -3;
    }
    try {
        return handler(in) == 0 ? 0 : 1;
    } catch (const std::exception&) {
        // The callers ignore the result; a failure must not end the thread that executes.
        return 1;
    }
}

} // namespace Vornel
