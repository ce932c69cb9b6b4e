#pragma once
// The built-in device descriptions (the bench wearables), embedded at build time.
#include <cstddef>

namespace MvSim {

struct BuiltinDevice {
    const char* name;        // the description file's base name
    const char* description; // its JSON text
};

extern const BuiltinDevice kBuiltinDevices[];
extern const std::size_t kBuiltinDeviceCount;

// The description of a built-in device, or null.
const char* FindBuiltinDescription(const char* name);

} // namespace MvSim
