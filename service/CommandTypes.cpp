/*
 * Looks a verb up in a fixed map and returns its letter; any text not listed gets 'x', the code
 * "unknown" also maps to.
 */
#include "service/CommandTypes.h"

namespace Vornel {

const std::map<std::string, char> commandTypes = {
    {"unknown", 'x'}, {"play", 'p'}, {"stop", 's'}, {"load", 'l'}, {"unload", 'u'}, {"active", 'a'},
};

char CommandTypeFromString(const std::string& verb)
{
    const auto it = commandTypes.find(verb);
    return it == commandTypes.end() ? 'x' : it->second;
}

} // namespace Vornel
