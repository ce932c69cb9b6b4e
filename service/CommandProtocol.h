#pragma once
// Game commands: a verb, ';' and an argument ("play;Jump", "load;MyGame"), executed one at a
// time whatever thread calls (the listener, or the pilot after generating a profile).
#include "service/CommandData.h"
#include "service/CommandTypes.h"
#include "service/HapticCommand.h"

#include <istream>
#include <map>
#include <string>
#include <vector>

namespace Vornel {

// Executes one command text: -1 no verb, -3 unknown verb, else 0 when its handler returned 0 and
// 1 otherwise. Serialised with every other command execution and with LoadGeneratedGame.
int ExecuteCommand(std::string text);

// The loaded games' tables and the name of the active one ("" for none). Only command execution
// touches them, under its lock (the handlers and ReplaceGameTable below are called with it held).
extern std::map<std::string, GameTable> gameTables;
extern std::string activeGame;

// The handlers, each reading its argument as the next ';'-separated field of the rest of the
// text; the argument is missing when nothing follows the verb's ';'. They take no command lock.
int ActivateGame(std::istream& rest); // -1 no argument, -2 not loaded, 0 active
int LoadGame(std::istream& rest);     // -2 no argument, -3 no command read, 0 (a loaded game keeps its table)
int PlayCommand(std::istream& rest);  // -1 no argument, else 0
int StopCommand(std::istream& rest);  // 0; no argument stops every event
int UnloadGame(std::istream& rest);   // -1 no argument, -2 not loaded, 0 unloaded

// Loads the game's profile and makes it the active game, for the pilot once it has written that
// profile and been asked to activate it. The generator writes only into a new folder, so a table
// loaded earlier under the name was read from a folder that is gone: it is unloaded and replaced.
// Takes the command execution lock, as ExecuteCommand does. -3 the profile gave no command or
// could not be stored (nothing changed: a table loaded earlier stays as it was, and the new
// materials are deleted again), 0 loaded and active, 1 the same in place of a table loaded earlier.
int LoadGeneratedGame(const std::string& game);

// LoadGeneratedGame's second half, for a table just read (no play of its materials queued): all or
// nothing, with the same results. Takes no command lock: the caller holds it.
int ReplaceGameTable(const std::string& game, GameTable table);

// A copy of the entries of the id in the active game; empty when there are none.
std::vector<HapticCommand> GetHapticCommands(const std::string& commandId);
// Removes the records from the targets of every entry of the active game; -1 without one.
int RemoveTargetsFromActiveGame(const std::vector<CommandData>& targets);

} // namespace Vornel
