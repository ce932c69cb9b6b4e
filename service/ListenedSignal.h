#pragma once
// What listen mode keeps of a received command text: the command id of "play" and "stop", the
// game name of "load", "active" and "unload".
#include <string>
#include <utility>

namespace Vornel {

// 'e' and the command id, 'g' and the game name, or 'x' and an empty text when the text carries
// neither (no ';', nothing after the first ';', or another verb). An argument made empty by a
// second ';' right after the first is present.
std::pair<char, std::string> ParseListenedSignal(std::string text);

} // namespace Vornel
