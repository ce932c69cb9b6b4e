// seeds: bench/devices tests/fuzz/seeds/devices
// Device descriptions of any shape: placed on the body trees, then a material is played on the
// whole body and every body part's frame is built.
#include "FuzzScene.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Init();
    AddDevice(text.c_str());
    double amplitudes[] = {0.0, 1.0, 0.1, 0.4, 0.3, 0.0};
    double frequencies[] = {0.0, 0.2, 0.3, 0.9};
    const double transients[] = {0.0, 1.0, 0.0, 0.05, 0.5, 0.0};
    const int id = AddParametricEffect(amplitudes, 6, frequencies, 4, 60.0, 320.0, transients, 6, true);
    FuzzScene::PlayAndRender({id});
    Quit();
    return 0;
}
