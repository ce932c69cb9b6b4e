#pragma once
// Game commands: a verb, ';' and an argument ("play;Jump", "load;MyGame"), executed one at a
// time whatever thread calls (the listener, or the pilot after generating a profile).
#include <string>

namespace Vornel {

// Executes one command text: -1 no verb, -3 unknown verb, else 0 when its handler returned 0 and
// 1 otherwise. Serialised with every other command execution.
int ExecuteCommand(std::string text);

// The one-letter code of a verb: 'p', 's', 'l', 'u', 'a', or 'x' for any other text.
char CommandTypeFromString(const std::string& verb);

} // namespace Vornel
