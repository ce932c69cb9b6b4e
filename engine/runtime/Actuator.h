#pragma once
// One vibrating element of a device body part: its characteristics and the output buffers that
// rendering fills every frame and the haptic frame reads.
#include "engine/runtime/ActuatorCharacteristics.h"
#include "engine/runtime/Clock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Pellora { namespace HapticRenderer {

class Actuator {
public:
    using Buffer = std::vector<double>;

    // No characteristics; only a placeholder.
    Actuator() = default;
    // New characteristics of its own; the reference time is now.
    Actuator(double sampleRate, bool hd, bool frequency, bool transients, int protocol);
    explicit Actuator(std::shared_ptr<const ActuatorCharacteristics> characteristics);
    Actuator(const Actuator&) = default;
    Actuator& operator=(const Actuator&) = default;
    // A move takes the buffers but keeps the characteristics shared, so the source stays usable.
    Actuator(Actuator&& other) noexcept;
    Actuator& operator=(Actuator&& other) noexcept;

    // The buffer of a BufferType; std::out_of_range for any other type.
    Buffer& GetBuffer(int type);
    const Buffer& GetBuffer(int type) const;
    int BufferCount() const { return kBufferTypeCount; }
    // Replaces a buffer; false (nothing changed) for an index that is not a BufferType.
    bool SetBuffer(int index, std::vector<double> samples);

    // Amplitudes add up and the highest frequency wins; an index at or past the end appends.
    bool SetSample(int index, double value, int type);
    // SetSample of count amplitudes (and frequencies, unless null) at first, first + 1, ...
    // when every index lies inside its buffer; false, with nothing written, otherwise.
    bool MixSamplesInside(std::size_t first, std::size_t count, const double* amplitudes,
                          const double* frequencies);
    // SetSample of count amplitudes (and frequencies, unless null) at indices 0, 1, ..., count - 1.
    void MixRun(const double* amplitudes, std::size_t count, const double* frequencies);
    // Replaces the amplitude or frequency buffer, or merges transient records by time.
    bool MergeRendered(const std::vector<double>& samples, int type);
    static bool DiscardRendered(const std::vector<double>& samples);
    bool AddRendered(const std::vector<double>& samples, int type, bool playing);

    void Clear();
    // Event-render cells keep their buffers unless forced; every cell becomes free.
    void ClearOutputBuffers(bool force);
    // Drops consumed samples from the front; returns the amplitude samples left.
    int EraseSamples(int count);
    void ShiftTransients(double elapsed);
    void AdvanceTime(Clock::TimePoint now);

    // Bits this cell reserves in a haptic frame, (P x 13 + 1) x B + T x 21 (see FrameLimits.h).
    int FrameBits() const;
    // The same in 64 bits, saturating at kFrameBitsSaturation instead of at the int limit.
    std::int64_t FrameBits64() const;
    // The transient count a frame reserves for this cell (the unlimited default counts as 1).
    std::int64_t FrameTransients() const;

    bool RendersWaveform() const;
    bool RendersFrequency() const;
    bool RendersTransients() const;
    int RenderingNeed() const;

    bool HasCharacteristics() const { return m_characteristics != nullptr; }
    const ActuatorCharacteristics& Characteristics() const { return *m_characteristics; }
    const std::shared_ptr<const ActuatorCharacteristics>& SharedCharacteristics() const { return m_characteristics; }

    // Reserves the buffers for one frame's data (at most maxDoubles per buffer) so that rendering
    // does not allocate per frame.
    void ReserveOutput(std::int64_t maxDoubles);

    // Microseconds after m_referenceTime at which the data of an event-render cell begins.
    std::optional<std::int64_t> m_startTime;
    Clock::TimePoint m_referenceTime{};
    // Span in seconds covered by the samples of the last point-stream render.
    double m_temporalStep = 0.0;
    // -1 free, else the priority of the event holding the cell this frame.
    int m_priority = -1;
    // Set only while BodyTree::DropDuplicates walks a cell list: the cell is already kept.
    bool m_listed = false;

private:
    std::array<Buffer, kBufferTypeCount> m_buffers;
    std::shared_ptr<const ActuatorCharacteristics> m_characteristics;
};

// Inline: rendering writes every sample of every cell through it.
inline bool Actuator::SetSample(int index, double value, int type)
{
    if (type != AmplitudeBuffer && type != FrequencyBuffer)
        return false;
    if (index < 0)
        return false;
    Buffer& buffer = m_buffers[static_cast<std::size_t>(type)];
    const std::size_t i = static_cast<std::size_t>(index);
    if (i >= buffer.size()) {
        buffer.push_back(value);
    } else if (type == AmplitudeBuffer) {
        buffer[i] += value;
    } else if (buffer[i] < value) {
        buffer[i] = value;
    }
    return true;
}

inline bool Actuator::MixSamplesInside(std::size_t first, std::size_t count, const double* amplitudes,
                                       const double* frequencies)
{
    Buffer& amplitude = m_buffers[AmplitudeBuffer];
    Buffer& frequency = m_buffers[FrequencyBuffer];
    if (first + count > amplitude.size() || (frequencies && first + count > frequency.size()))
        return false;
    double* a = amplitude.data() + first;
    for (std::size_t b = 0; b < count; ++b)
        a[b] += amplitudes[b];
    if (frequencies) {
        double* f = frequency.data() + first;
        for (std::size_t b = 0; b < count; ++b)
            if (f[b] < frequencies[b])
                f[b] = frequencies[b];
    }
    return true;
}

inline void Actuator::MixRun(const double* amplitudes, std::size_t count, const double* frequencies)
{
    // Indices inside a buffer mix; the rest append in order, as SetSample past the end does.
    Buffer& amplitude = m_buffers[AmplitudeBuffer];
    const std::size_t mixed = count < amplitude.size() ? count : amplitude.size();
    double* a = amplitude.data();
    for (std::size_t i = 0; i < mixed; ++i)
        a[i] += amplitudes[i];
    amplitude.insert(amplitude.end(), amplitudes + mixed, amplitudes + count);
    if (!frequencies)
        return;
    Buffer& frequency = m_buffers[FrequencyBuffer];
    const std::size_t raised = count < frequency.size() ? count : frequency.size();
    double* f = frequency.data();
    // A select rather than a branch, so that the loop vectorises.
    for (std::size_t i = 0; i < raised; ++i)
        f[i] = f[i] < frequencies[i] ? frequencies[i] : f[i];
    frequency.insert(frequency.end(), frequencies + raised, frequencies + count);
}

}} // namespace Pellora::HapticRenderer
