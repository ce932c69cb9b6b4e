/*
 * Reads a capture file from a byte offset one line at a time, parses each line into a frame, finds
 * its device's layout through a CaptureDecoder built from the device set, and decodes the bytes.
 * Every complete line counts as a frame. Decoded frames are filed per device with their time and
 * whether they sound; the others are only counted, and the first failure is kept as text.
 */
#include "ChainCapture.h"

#include "CaptureDecoder.h"

#include <algorithm>
#include <fstream>

namespace Chain {

Capture ReadCapture(const std::filesystem::path& file, const MvSim::DeviceSet& set, std::uintmax_t from)
{
    const MvSim::CaptureDecoder decoder(set);
    Capture capture;
    std::ifstream in(file, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::string line;
    while (std::getline(in, line)) {
        // getline that reached end of file has read a line with no newline after it, so that
        // partial line is dropped and not counted.
        if (in.eof())
            break; // no line end yet: still being written
        const std::optional<MvSim::CapturedFrame> frame = MvSim::ParseCaptureLine(line);
        std::string error = "not a capture line";
        const std::vector<MvSim::ActuatorLayout>* layout = frame ? decoder.Layout(frame->deviceId) : nullptr;
        if (frame && !layout)
            error = "no layout for " + frame->deviceId;
        const std::optional<MvSim::DecodedFrame> decoded =
            layout ? MvSim::CaptureDecoder::Decode(*layout, frame->bytes, error) : std::nullopt;
        ++capture.frames;
        // Failed sends are counted whether or not the frame later decodes.
        if (frame && (frame->threw || frame->result != S_OK))
            ++capture.failedSends;
        if (!decoded) {
            // Only the first undecodable line's error is kept, with at most 120 characters of the
            // line.
            if (capture.undecodable++ == 0)
                capture.firstProblem = error + ": " + line.substr(0, 120);
            continue;
        }
        capture.devices[frame->deviceId].push_back({frame->ms, decoded->Sounds()});
    }
    return capture;
}

} // namespace Chain
