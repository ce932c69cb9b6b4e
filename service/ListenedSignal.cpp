/*
 * Splits a "verb;argument" signal and sorts it by its verb's command type into 'g' or 'e' with the
 * argument, or 'x' with empty text.
 */
#include "service/ListenedSignal.h"

#include "service/CommandTypes.h"

namespace Vornel {

std::pair<char, std::string> ParseListenedSignal(std::string text)
{
    const std::size_t verbEnd = text.find(';');
    // With no ';', or nothing after it, the result is 'x'. An argument can still come out empty,
    // as in "v;;w".
    if (verbEnd == std::string::npos || verbEnd + 1 == text.size())
        return {'x', std::string()};
    const std::size_t argumentEnd = text.find(';', verbEnd + 1);
    // For "v;arg;rest", verbEnd is 1 and argumentEnd is 5, so substr(2, 3) gives "arg"; anything
    // after the second ';' is dropped.
    std::string argument = text.substr(verbEnd + 1, argumentEnd == std::string::npos
                                                        ? std::string::npos
                                                        : argumentEnd - verbEnd - 1);
    switch (CommandTypeFromString(text.substr(0, verbEnd))) {
    case 'a':
    case 'l':
    case 'u':
        return {'g', std::move(argument)};
    case 'p':
    case 's':
        return {'e', std::move(argument)};
    default:
        return {'x', std::string()};
    }
}

} // namespace Vornel
