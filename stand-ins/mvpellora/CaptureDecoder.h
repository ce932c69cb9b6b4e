#pragma once
// Turns captured frames back into per-actuator amplitude, frequency and transient values. The
// layout of each device's frame comes from the engine itself: the device descriptions of a set
// are placed in an engine body tree manager, as the provider places them, and its frame decoding
// data and cells say how the bit stream is cut and which frequency range each actuator has.
#include "CaptureLine.h"
#include "DeviceSet.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Pellora { namespace HapticRenderer {
class BodyTreeManager;
class HMaterialManager;
}} // namespace Pellora::HapticRenderer

namespace MvSim {

struct ActuatorLayout {
    int bodyPartId = 0;
    int row = 0;
    int column = 0;
    int bands = 0;
    int points = 0;
    int transients = 0; // the most the frame carries
    double frequencyMin = 0;
    double frequencyMax = 0;
};

struct DecodedTransient {
    double amplitude = 0;
    double frequency = 0; // Hz
    int timeMs = 0;
};

struct DecodedActuator {
    ActuatorLayout layout;
    // Per band, per point: amplitude 0..1 and frequency in Hz.
    std::vector<std::vector<double>> amplitudes;
    std::vector<std::vector<double>> frequencies;
    std::vector<DecodedTransient> transients;
};

struct DecodedFrame {
    int frameTimeMs = 0;
    std::vector<DecodedActuator> actuators;

    // Whether the frame carries anything to feel: an amplitude or a transient above zero.
    bool Sounds() const;
};

class CaptureDecoder {
public:
    // Places every device of the set, in set order, in one engine.
    explicit CaptureDecoder(const DeviceSet& set);
    ~CaptureDecoder();
    CaptureDecoder(const CaptureDecoder&) = delete;
    CaptureDecoder& operator=(const CaptureDecoder&) = delete;

    // The layout of a device's frame; nothing for a device the set lacks or whose description
    // names no body part the engine holds.
    const std::vector<ActuatorLayout>* Layout(const std::string& deviceId) const;

    // Decodes a frame by a layout; nothing (and why in error) when the bytes do not fit it.
    static std::optional<DecodedFrame> Decode(const std::vector<ActuatorLayout>& layout,
                                              const std::vector<std::uint8_t>& bytes, std::string& error);

    // The text the decoder program prints for one captured frame.
    std::string Describe(const CapturedFrame& frame) const;
    // One line for a frame that sounds: time, device and the strongest amplitude of each
    // actuator, bands and transients alike ("." for none, "<value>x<n>" for n neighbours of one
    // value); empty for any other frame.
    std::string SoundingLine(const CapturedFrame& frame) const;

private:
    std::unique_ptr<Pellora::HapticRenderer::HMaterialManager> m_registry;
    std::unique_ptr<Pellora::HapticRenderer::BodyTreeManager> m_bodyTrees;
    std::map<std::string, std::vector<ActuatorLayout>> m_layouts;
};

} // namespace MvSim
