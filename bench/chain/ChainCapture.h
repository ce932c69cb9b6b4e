#pragma once
// The simulated SDK's frame capture, read back and decoded per device: when each frame came,
// whether it fits its device's frame layout, and whether anything sounds in it.
#include "DeviceSet.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Chain {

struct CaptureFrame {
    std::int64_t time = 0; // the capture's time field
    bool sounding = false; // some amplitude or transient above zero
};

struct Capture {
    std::map<std::string, std::vector<CaptureFrame>> devices; // decoded frames in capture order
    std::size_t frames = 0;
    std::size_t undecodable = 0; // longer, shorter or otherwise not of the device's layout
    std::size_t failedSends = 0; // a result other than S_OK, or a throw
    std::string firstProblem;
};

// Reads the capture from byte offset from on (a file still being written: whole lines only).
Capture ReadCapture(const std::filesystem::path& file, const MvSim::DeviceSet& set, std::uintmax_t from = 0);

} // namespace Chain
