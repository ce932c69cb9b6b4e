// Prints a frame capture of the simulated SDK as per-actuator values.
// Usage: MvPelloraDecode [--sounding] <capture file> [<device set file>]
// The device set gives each device's description (default: VORNEL_MVPELLORA_DEVICES, else the
// built-in wearables). --sounding: only frames that sound, one line each with the strongest
// amplitude per actuator. Exit code 0, 1 when a file cannot be read, 2 for a wrong call.
#include "CaptureDecoder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    const bool sounding = argc > 1 && std::string(argv[1]) == "--sounding";
    if (sounding) {
        --argc;
        ++argv;
    }
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: MvPelloraDecode [--sounding] <capture file> [<device set file>]\n";
        return 2;
    }
    const char* environmentSet = std::getenv("VORNEL_MVPELLORA_DEVICES");
    const std::string setPath = argc == 3 ? argv[2] : (environmentSet ? environmentSet : "");
    MvSim::DeviceSet set = MvSim::DefaultDeviceSet();
    if (!setPath.empty()) {
        std::ifstream in(setPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        std::optional<MvSim::DeviceSet> read = in ? MvSim::ReadDeviceSet(text.str(), "", error) : std::nullopt;
        if (!read) {
            std::cerr << setPath << ": " << (in ? error : "cannot be read") << "\n";
            return 1;
        }
        set = std::move(*read);
    }

    std::ifstream capture(argv[1], std::ios::binary);
    if (!capture) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    const MvSim::CaptureDecoder decoder(set);
    std::string line;
    for (int number = 1; std::getline(capture, line); ++number) {
        if (line.empty() || line == "\r")
            continue;
        std::optional<MvSim::CapturedFrame> frame = MvSim::ParseCaptureLine(line);
        if (frame)
            std::cout << (sounding ? decoder.SoundingLine(*frame) : decoder.Describe(*frame));
        else if (!sounding)
            std::cout << "line " << number << ": not a capture line\n";
    }
    return 0;
}
