// seeds: tests/service/fixtures/commands
// Command texts of any shape, one per line, against a loaded and active profile, with a frame of
// the frame loop after each; every game is unloaded at the end.
#include "BackendScene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    BackendScene::Begin();
    Vornel::ExecuteCommand("load;Arcade");
    Vornel::ExecuteCommand("active;Arcade");
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    double t = 1.0;
    int frames = 0;
    for (std::string line; std::getline(lines, line);) {
        Vornel::ExecuteCommand(line);
        if (frames++ < 64)
            BackendScene::Frame(t += 0.03);
    }
    BackendScene::End(t + 0.03);
    return 0;
}
