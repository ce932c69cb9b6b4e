#pragma once
// Builds device description texts for tests: a sound document that each test bends as it needs.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace RuntimeTests {

using nlohmann::json;

// A body part with a grid of height x angle cells, a value report for every cell (frequency range
// 50..300 Hz unless given) and the stream sizes given.
inline json BodyPartJson(int bodyPartId, int height, int angle, int bands = 1, int points = 2, int transients = 1,
                         int perception = 1, int offset = 0, bool allEqual = false, int frequencyMin = 50,
                         int frequencyMax = 300)
{
    json reports = json::array();
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < angle; ++c)
            reports.push_back({{"ActuatorType", 1}, {"Height", r}, {"Theta", c}, {"FrequencyMin", frequencyMin},
                               {"FrequencyMax", frequencyMax}, {"FrequencyResonance", 170}});
    return {{"Perception", perception},
            {"BodypartID", bodyPartId},
            {"Characteristics",
             {{"Resolution", {{"Height", height}, {"Angle", angle}, {"Offset", offset}, {"AllEqual", allEqual ? 1 : 0}}},
              {"ValueReport", reports}}},
            {"StreamCharacteristics", {{"Bands", bands}, {"Points", points}, {"Transients", transients}}}};
}

inline json DeviceJson(const std::vector<json>& parts = {})
{
    json bodyParts = json::array();
    for (const json& p : parts)
        bodyParts.push_back(p);
    return {{"DeviceName", "Vest"},  {"Manufacturer", "Maker"}, {"Version", "1.0"},
            {"NumberBodyPart", static_cast<int>(bodyParts.size())},
            {"StreamBodyType", 1}, {"TargetingType", 0}, {"Bodypart", bodyParts}};
}

} // namespace RuntimeTests
