// seeds: tests/engine/materials/fixtures
// Material documents of any shape: added, updated over a valid material, queried and rendered.
#include "FuzzScene.h"

#include <string>

namespace {
// A device with two body parts whose band, point and transient counts differ. It is added after
// each Init, before the fuzzed material.
const char* kDevice =
    R"({"DeviceName":"d","Manufacturer":"m","Version":"1","NumberBodyPart":2,"StreamBodyType":1,)"
    R"("TargetingType":1,"Bodypart":[)"
    R"({"Perception":2,"BodypartID":340,"Characteristics":{"Resolution":{"Height":1,"Angle":2,"Offset":0,)"
    R"("AllEqual":1},"ValueReport":[{"ActuatorType":1,"Height":0,"Theta":0,"FrequencyMin":60,)"
    R"("FrequencyMax":320,"FrequencyResonance":170}]},"StreamCharacteristics":{"Bands":2,"Points":4,"Transients":2}},)"
    R"({"Perception":1,"BodypartID":212,"Characteristics":{"Resolution":{"Height":1,"Angle":1,"Offset":0,)"
    R"("AllEqual":1},"ValueReport":[{"ActuatorType":1,"Height":0,"Theta":0,"FrequencyMin":60,)"
    R"("FrequencyMax":320,"FrequencyResonance":170}]},"StreamCharacteristics":{"Bands":1,"Points":8,"Transients":1}}]})";
// The base material from the header, which the input text then rewrites through UpdateHM.
const char* kBase = R"({"m_version":"5"})";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Init();
    AddDevice(kDevice);
    CreateBodyPart(2, 114, 2, 1, 1, 1000.0, true, true, true, 0);
    // The fuzzed text may be refused and give a negative id. Query runs only for ids of 0 or more,
    // and PlayAndRender skips negative ids too.
    const int added = AddHM(text.c_str());
    const int updated = AddHM(kBase);
    // The update's result is not checked: the material is queried and rendered whether or not the
    // fuzzed text was taken.
    UpdateHM(updated, text.c_str());
    for (int id : {added, updated})
        if (id >= 0)
            FuzzScene::Query(id);
    FuzzScene::PlayAndRender({added, updated});
    // Init and Quit bracket every input, so nothing is carried from one input to the next.
    Quit();
    return 0;
}
