#pragma once
// What an actuator cell can play and how it is fed; shared by the cells that have the same.
#include "engine/runtime/DeviceDescription.h"
#include "engine/runtime/FrameLimits.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Pellora { namespace HapticRenderer {

// Index of a cell's output buffer.
enum BufferType : int { AmplitudeBuffer = 0, FrequencyBuffer = 1, TransientBuffer = 2 };
constexpr int kBufferTypeCount = 3;
inline bool IsBufferType(int type) { return type >= 0 && type < kBufferTypeCount; }

// How a cell is fed.
enum ActuatorProtocol : int { SampleRateStream = 0, EventRender = 1, PointStream = 2 };

struct ActuatorCharacteristics {
    int m_protocol = SampleRateStream;
    bool m_hdCapable = false;
    bool m_frequencyCapable = false;
    bool m_transientCapable = false;
    // Cells made from explicit parameters carry no frequency range: 0 Hz throughout, so the frame
    // writes frequency code 0 for them.
    int m_frequencyMin = 0;
    int m_frequencyMax = 0;
    int m_frequencyResonance = 0;
    std::optional<double> m_sampleRate;
    std::optional<int> m_points;
    int m_bands = 1;
    int m_maxTransients = kUnlimitedTransients;

    ActuatorCharacteristics() = default;

    // The characteristics of the cell whose value report is stored under the key; null when the
    // description has no report there (no frequency range can be taken for that cell).
    static std::shared_ptr<const ActuatorCharacteristics> FromDescription(const BodyPartDescription& description,
                                                                          std::int64_t key);

    // Points per band for a point stream, else the sample rate; 0 when absent.
    double GetDiscretisationValue() const;
};

}} // namespace Pellora::HapticRenderer
