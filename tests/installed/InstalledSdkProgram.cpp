// A program as a Windows developer builds it with nothing but the installed output folder:
// sdk/include on the include path, sdk/lib's import library, the DLLs beside it at run time.
// scripts/check-installed.sh builds and runs it; it prints the frame it fetched and ends with 0.
#include "engine/api/Vossa.h"

#include <cstdio>
#include <vector>

int main()
{
    if (!Init())
        return 1;
    const char* device =
        R"({"DeviceName":"d","Manufacturer":"m","Version":"1","NumberBodyPart":1,"StreamBodyType":1,)"
        R"("TargetingType":1,"Bodypart":[{"Perception":1,"BodypartID":212,"Characteristics":{"Resolution":)"
        R"({"Height":1,"Angle":1,"Offset":0,"AllEqual":1},"ValueReport":[{"ActuatorType":1,"Height":0,"Theta":0,)"
        R"("FrequencyMin":50,"FrequencyMax":300,"FrequencyResonance":170}]},)"
        R"("StreamCharacteristics":{"Bands":1,"Points":2,"Transients":1}}]})";
    const int parts = AddDevice(device);

    double amplitudes[] = {0.0, 1.0, 1.0, 1.0};
    double frequencies[] = {0.0, 170.0};
    const int id = AddParametricEffect(amplitudes, 4, frequencies, 2, 50.0, 300.0, nullptr, 0, true);
    // One export that takes a vector by value: both sides share the runtime's std::vector.
    AddTargetToEvent(id, Vossa::CommandList{{1, 0, 0}});
    PlayEvent(id, 0.0, 0.0, 0.0);
    ComputeAllEvents(0.03);

    const int ids[] = {212};
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(GetFrameSize(ids, 1) > 0 ? GetFrameSize(ids, 1) : 1));
    const int written = GetPelloraHapticFrame(ids, 1, frame.data());
    std::printf("parts %d, material %d, frame", parts, id);
    for (int i = 0; i < written; ++i)
        std::printf(" %02X", frame[static_cast<std::size_t>(i)]);
    std::printf("\n");
    Quit();
    return parts == 1 && id == 0 && written > 0 ? 0 : 1;
}
