// seeds: tests/service/fixtures/Arcade tests/service/fixtures/HapticFolderExample
// Configuration texts of any shape over a folder of material documents: loaded twice (the second
// reading is dropped), activated, every command played and rendered, then unloaded.
#include "BackendScene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path folder = BackendScene::Root() / "Arcade";
    {
        std::ofstream config(folder / "haptic.config", std::ios::binary | std::ios::trunc);
        config.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    BackendScene::Begin();
    Vornel::ExecuteCommand("load;Arcade");
    Vornel::ExecuteCommand("load;Arcade");
    Vornel::ExecuteCommand("active;Arcade");
    double t = 1.0;
    const auto game = Vornel::gameTables.find("Arcade");
    if (game != Vornel::gameTables.end()) {
        std::vector<std::string> ids;
        for (const auto& command : game->second)
            ids.push_back(command.first);
        for (const std::string& id : ids) {
            std::istringstream argument(id);
            Vornel::PlayCommand(argument);
            BackendScene::Frame(t += 0.03);
        }
    }
    BackendScene::End(t + 0.03);
    return 0;
}
