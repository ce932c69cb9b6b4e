#pragma once
// One line of the frame capture file: "<ms>\t<device id>\t<result>\t<bytes>\n", where result is
// the HRESULT as 0x%08X or "throw", and bytes are two upper-case hexadecimal digits each.
#include "providers/morvane/sdk/MvPellora.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace MvSim {

struct CapturedFrame {
    std::int64_t ms = 0; // since the simulated SDK was loaded, or system microseconds (README)
    std::string deviceId;
    HRESULT result = S_OK;
    bool threw = false; // SendFrame raised an exception instead of returning result
    std::vector<std::uint8_t> bytes;
};

// An HRESULT as capture files and logs write it: 0x%08X.
std::string HResultText(HRESULT result);

std::string FormatCaptureLine(const CapturedFrame& frame);
// A line without its line break (a trailing CR is allowed); nothing when it is not one.
std::optional<CapturedFrame> ParseCaptureLine(const std::string& line);

} // namespace MvSim
