// seeds: tests/service/fixtures/commands
// Command texts of any shape, one per line, against a loaded and active profile, with a frame of
// the frame loop after every few; every game the input loaded is unloaded at the end, and the profile
// too when the input unloaded it (it is loaded again for the next input).
#include "BackendScene.h"

constexpr int kCommandsPerFrame = 4;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BackendScene::Begin();
    BackendScene::Keep("Arcade");
    Vornel::ExecuteCommand("active;Arcade");
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    double t = 1.0;
    int frames = 0;
    int pending = 0;
    for (std::string line; std::getline(lines, line);) {
        Vornel::ExecuteCommand(line);
        // A frame every few commands, as when several arrive within one frame period: rendering
        // cost more than the commands themselves.
        if (++pending == kCommandsPerFrame && frames < 64) {
            BackendScene::Frame(t += 0.03);
            ++frames;
            pending = 0;
        }
    }
    if (pending > 0)
        BackendScene::Frame(t += 0.03);
    BackendScene::End(t + 0.03);
    return 0;
}
