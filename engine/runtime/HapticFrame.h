#pragma once
// The haptic frame: the bit stream that carries one engine frame of rendered vibration to a
// device, its bit writer, its builder, and the data a receiver needs to cut it into fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Pellora { namespace HapticRenderer {

class BodyTreeManager;

// Fields are written most significant bit first into bytes filled from bit 7 down.
class HapticFrame {
public:
    // Appends the low `count` bits (1 to 8) of the value.
    bool WriteBits(std::uint8_t value, int count);
    bool WriteBit(std::uint8_t bit) { return WriteBits(bit, 1); }
    bool WriteAmplitude(double value);                      // 6 bits
    bool WriteFrequency(double value, double min, double max); // 7 bits
    bool WriteTime(double seconds);                         // 7 bits, milliseconds
    bool WriteNote(double amplitude, double frequency, double min, double max);
    bool WriteAmplitudeTime(double amplitude, double seconds);

    // Debugging and test aids; the builder does not use them.
    bool WriteFlag(int bit) { return WriteBit(static_cast<std::uint8_t>(bit & 1)); }
    bool WriteTimeField(double seconds) { return WriteTime(seconds); }
    bool WriteNoteTriple(const std::vector<double>& amplitudes, const std::vector<double>& frequencies, double min,
                         double max, int start);
    bool WriteNoteGroups(const std::vector<double>& amplitudes, const std::vector<double>& frequencies, double min,
                         double max);
    bool WriteTransientPairs(const std::vector<double>& amplitudes, const std::vector<double>& times);
    bool PadToFrameLength();

    std::int64_t BitLength() const;
    std::vector<std::uint8_t> GetBytes() const { return m_bytes; }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    // Empties the frame, keeping its storage for the next one.
    void Clear();
    void Reserve(std::size_t bytes) { m_bytes.reserve(bytes); }

    // Field codes. Values that are not finite encode as 0.
    static std::uint8_t AmplitudeCode(double value);
    static std::uint8_t FrequencyCode(double value, double min, double max);
    static std::uint8_t TimeCode(double seconds);

private:
    std::vector<std::uint8_t> m_bytes;
    std::int32_t m_bitOffset = 0; // bits used in the last byte; 0 when none or full
};

// Builds the frame of the body parts that the vibration tree holds under the ids, into `frame`
// (cleared first, its storage reused); false, and an empty frame, when they yield no actuator.
// The frame is never longer than GetFrameSize of the same ids.
bool BuildHapticFrame(const std::int32_t* bodyPartIds, std::size_t count, const BodyTreeManager& manager,
                      HapticFrame& frame);
std::vector<std::uint8_t> BuildHapticFrame(const std::vector<std::int32_t>& bodyPartIds,
                                           const BodyTreeManager& manager);

// For each id the vibration tree holds: the id, its actuator count N and N triples of bands,
// points (0 when none) and the transient count the frame reserves.
void AppendFrameDecodingData(const std::int32_t* bodyPartIds, std::size_t count, const BodyTreeManager& manager,
                             std::vector<std::int32_t>& out);

// Debugging aids: a frame cut into fields as text, given uniform counts for all actuators.
std::string DescribeHapticFrame(const std::vector<std::uint8_t>& bytes, int actuators, int bands, int notes,
                                int transients);
std::string ReadBitField(const std::string& bits, int& position, int count);

}} // namespace Pellora::HapticRenderer
