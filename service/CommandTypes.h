#pragma once
// The verb table of game commands: each verb's one-letter code. Command execution dispatches on
// it, and listen mode uses it to tell command ids from game names.
#include <map>
#include <string>

namespace Vornel {

// The one-letter code of a verb: 'p', 's', 'l', 'u', 'a', or 'x' for any other text.
char CommandTypeFromString(const std::string& verb);

// Verb -> letter ("unknown" -> 'x').
extern const std::map<std::string, char> commandTypes;

} // namespace Vornel
