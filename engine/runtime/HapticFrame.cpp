/*
 * Packs one frame of rendered vibration for a set of body parts into a bit stream and reads it
 * back as text. BuildHapticFrame walks the vibration tree's actuators twice: once to size the
 * frame and find its time step, once to write each actuator through WriteActuator. The field
 * writers quantize amplitude, frequency and time into 6-, 7- and 7-bit codes and append them
 * through WriteBits, which keeps m_bitOffset in step with the last byte. AppendFrameDecodingData
 * lists the counts a receiver needs, and DescribeHapticFrame cuts a frame into fields using the
 * same layout.
 */
#include "engine/runtime/HapticFrame.h"

#include "engine/runtime/BodyTreeManager.h"
#include "engine/runtime/FrameLimits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Pellora { namespace HapticRenderer {

namespace {

constexpr double kTransientFrequency = 100.0; // Hz; the frame sends this for every transient
// PadToFrameLength grows frames to at least this many bytes.
constexpr std::size_t kMinimumPaddedLength = 29;

} // namespace

bool HapticFrame::WriteBits(std::uint8_t value, int count)
{
    // A count of zero or less writes nothing, and counts above 8 are cut to 8.
    if (count <= 0)
        return true;
    count = std::min(count, 8);
    // Bits above count are masked off, so a value wider than its field cannot spill into the bits
    // next to it.
    const unsigned v = value & ((1u << count) - 1u);
    // A fresh byte starts whenever none exists or the last one is full.
    if (m_bitOffset == 0)
        m_bytes.push_back(0);
    const int free = 8 - m_bitOffset;
    if (free < count) {
        // Example: with offset 5 and count 6, free is 3. The top 3 bits of the value end the
        // current byte, and the low 3 go to bits 7..5 of a new byte (shift 3 + 8 - 6 = 5). The
        // offset becomes 3.
        m_bytes.back() = static_cast<std::uint8_t>(m_bytes.back() | (v >> (count - free)));
        m_bytes.push_back(static_cast<std::uint8_t>((v << (free + 8 - count)) & 0xFFu));
    } else {
        m_bytes.back() = static_cast<std::uint8_t>(m_bytes.back() | ((v << (free - count)) & 0xFFu));
    }
    m_bitOffset = (m_bitOffset + count) % 8;
    return true;
}

std::uint8_t HapticFrame::AmplitudeCode(double value)
{
    if (!std::isfinite(value) || !(value > 0.0))
        return 0;
    // The value is clamped to 1, then scaled and truncated: 0.5 gives 31, 1 or more gives 63, and
    // zero or negatives give 0.
    return static_cast<std::uint8_t>(std::min(value, 1.0) * 63.0);
}

std::uint8_t HapticFrame::FrequencyCode(double value, double min, double max)
{
    // A range that is empty or reversed (or not finite) gives code 0.
    if (!std::isfinite(value) || !std::isfinite(min) || !std::isfinite(max) || !(max > min))
        return 0;
    // The value is clamped into the range, mapped linearly onto 0..127 and truncated. Example:
    // range 50..300 and value 175 give s = 0.508 and code 63.5, written as 63.
    const double v = std::min(std::max(value, min), max);
    const double s = 127.0 / (max - min);
    const double code = s * v - s * min;
    if (!(code > 0.0))
        return 0;
    // Codes of 127 or more are written as 127.
    return code >= 127.0 ? 127 : static_cast<std::uint8_t>(code);
}

std::uint8_t HapticFrame::TimeCode(double seconds)
{
    if (!std::isfinite(seconds) || !(seconds > 0.0))
        return 0;
    // The time is capped at 0.127 s and rounded to whole milliseconds: 0.0104 s gives 10, and 0.2
    // s gives 127.
    return static_cast<std::uint8_t>(std::round(std::min(seconds, 0.127) * 1000.0));
}

bool HapticFrame::WriteAmplitude(double value)
{
    return WriteBits(AmplitudeCode(value), 6);
}

bool HapticFrame::WriteFrequency(double value, double min, double max)
{
    return WriteBits(FrequencyCode(value, min, max), 7);
}

bool HapticFrame::WriteTime(double seconds)
{
    return WriteBits(TimeCode(seconds), 7);
}

bool HapticFrame::WriteNote(double amplitude, double frequency, double min, double max)
{
    return WriteAmplitude(amplitude) && WriteFrequency(frequency, min, max);
}

bool HapticFrame::WriteAmplitudeTime(double amplitude, double seconds)
{
    return WriteAmplitude(amplitude) && WriteTime(seconds);
}

bool HapticFrame::WriteNoteTriple(const std::vector<double>& amplitudes, const std::vector<double>& frequencies,
                                  double min, double max, int start)
{
    const std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
    // A negative start or too few entries writes a single 0 bit instead of three 13-bit notes.
    if (start < 0 || amplitudes.size() < from + 3 || frequencies.size() < from + 3)
        return WriteBit(0);
    for (std::size_t i = from; i < from + 3; ++i)
        if (!WriteNote(amplitudes[i], frequencies[i], min, max))
            return false;
    return true;
}

bool HapticFrame::WriteNoteGroups(const std::vector<double>& amplitudes, const std::vector<double>& frequencies,
                                  double min, double max)
{
    // Each list must hold 0, 3 or 6 values, checked separately.
    const auto fits = [](std::size_t n) { return n % 3 == 0 && n <= 6; };
    if (!fits(amplitudes.size()) || !fits(frequencies.size()))
        return false;
    // Both triples are written even if the first fails, so lists of 3 give three notes followed by
    // a single 0 bit.
    const bool first = WriteNoteTriple(amplitudes, frequencies, min, max, 0);
    const bool second = WriteNoteTriple(amplitudes, frequencies, min, max, 3);
    return first && second;
}

bool HapticFrame::WriteTransientPairs(const std::vector<double>& amplitudes, const std::vector<double>& times)
{
    bool ok = true;
    for (std::size_t i = 0; i < 2; ++i) {
        // The first missing pair ends the list with a 0 bit; two full pairs write no end bit.
        if (i >= amplitudes.size() || i >= times.size())
            return WriteBit(0) && ok;
        // Each present pair is a 1 bit, a 6-bit amplitude and a 7-bit time.
        ok = WriteBit(1) && WriteAmplitudeTime(amplitudes[i], times[i]) && ok;
    }
    return ok;
}

bool HapticFrame::PadToFrameLength()
{
    // At least one zero byte is added, even to a frame already 29 bytes or longer.
    m_bytes.push_back(0);
    while (m_bytes.size() < kMinimumPaddedLength)
        m_bytes.push_back(0);
    return true;
}

std::int64_t HapticFrame::BitLength() const
{
    if (m_bytes.empty())
        return 0;
    const std::int64_t bytes = static_cast<std::int64_t>(m_bytes.size());
    // Example: 3 bytes with offset 5 make 21 bits; with offset 0 the last byte counts as full.
    return m_bitOffset == 0 ? 8 * bytes : 8 * (bytes - 1) + m_bitOffset;
}

void HapticFrame::Clear()
{
    m_bytes.clear();
    m_bitOffset = 0;
}

namespace {

void WriteActuator(const Actuator& cell, HapticFrame& frame)
{
    const ActuatorCharacteristics& c = cell.Characteristics();
    // Negative band or point counts count as none, and an actuator with no bands writes no band
    // bits.
    const std::int64_t bands = std::max(c.m_bands, 0);
    const std::int64_t points = c.m_points ? std::max(*c.m_points, 0) : 0;
    const std::int64_t transients = cell.FrameTransients();
    const double lo = c.m_frequencyMin;
    const double hi = c.m_frequencyMax;
    const Actuator::Buffer& amplitude = cell.GetBuffer(AmplitudeBuffer);
    const Actuator::Buffer& frequency = cell.GetBuffer(FrequencyBuffer);
    const Actuator::Buffer& records = cell.GetBuffer(TransientBuffer);

    for (std::int64_t i = 0; i < bands; ++i) {
        frame.WriteBit(1);
        for (std::int64_t k = 0; k < points; ++k) {
            // Point k's band i sits at k * bands + i, so with 2 bands and 3 points band 1 reads
            // entries 1, 3 and 5. Entries past a buffer's end are written as 0.
            const std::size_t j = static_cast<std::size_t>(k * bands + i);
            frame.WriteAmplitude(j < amplitude.size() ? amplitude[j] : 0.0);
            frame.WriteFrequency(j < frequency.size() ? frequency[j] : 0.0, lo, hi);
        }
    }
    // At most one transient is written, taken from records of 4 values (time first, amplitude
    // second) and capped by the transients the cell reserves.
    const std::int64_t written = std::min<std::int64_t>({1, static_cast<std::int64_t>(records.size() / 4), transients});
    for (std::int64_t n = 0; n < written; ++n) {
        const double* record = &records[static_cast<std::size_t>(n) * 4];
        frame.WriteBit(1);
        frame.WriteAmplitude(record[1]);
        // Each transient goes out at the fixed frequency, coded against the cell's own range.
        frame.WriteFrequency(kTransientFrequency, lo, hi);
        frame.WriteTime(record[0]);
    }
    // When fewer transients were written than reserved, a 0 bit ends the list; a full list has no
    // end bit.
    if (written < transients)
        frame.WriteBit(0);
}

template <typename F>
void ForEachFrameCell(const std::int32_t* ids, std::size_t count, const BodyTreeManager& manager, F visit)
{
    // Ids the vibration tree does not hold are skipped, and cells are visited row by row. Both
    // passes of BuildHapticFrame walk the same ids through this function.
    for (std::size_t i = 0; i < count; ++i)
        if (const BodyPartActuators* part = manager.FindBodyPartActuators(VibrationTree, ids[i]))
            for (const std::vector<Actuator>& row : part->Rows())
                for (const Actuator& cell : row)
                    visit(cell);
}

} // namespace

bool BuildHapticFrame(const std::int32_t* bodyPartIds, std::size_t count, const BodyTreeManager& manager,
                      HapticFrame& frame)
{
    frame.Clear();
    // First pass: the frame time and the bits the frame may take at most.
    bool any = false;
    double step = 0.0;
    // The count starts with 7 bits for the frame time that opens the frame; each cell's
    // FrameBits64 is added, saturating at kFrameBitsSaturation.
    std::int64_t bits = 7;
    ForEachFrameCell(bodyPartIds, count, manager, [&](const Actuator& cell) {
        any = true;
        // A step that is not finite would encode as 0 and hide the other cells' steps.
        if (std::isfinite(cell.m_temporalStep) && cell.m_temporalStep > step)
            step = cell.m_temporalStep;
        bits = std::min(bits + cell.FrameBits64(), kFrameBitsSaturation);
    });
    // The bits are rounded up to whole bytes: 20 bits need 3.
    const std::int64_t bytes = (bits + 7) / 8;
    // A frame that no int-sized buffer can hold is not built.
    if (!any || bytes > std::numeric_limits<int>::max())
        return false;
    // The storage is reserved from the first pass's upper bound, so writes within it do not
    // reallocate.
    frame.Reserve(static_cast<std::size_t>(bytes));
    // The frame time is the largest finite temporal step of all cells, or 0 when none is positive.
    frame.WriteTime(step);
    ForEachFrameCell(bodyPartIds, count, manager, [&](const Actuator& cell) { WriteActuator(cell, frame); });
    return true;
}

std::vector<std::uint8_t> BuildHapticFrame(const std::vector<std::int32_t>& bodyPartIds, const BodyTreeManager& manager)
{
    HapticFrame frame;
    // The result is ignored; on failure the frame was cleared, so an empty vector comes back.
    BuildHapticFrame(bodyPartIds.data(), bodyPartIds.size(), manager, frame);
    return frame.GetBytes();
}

void AppendFrameDecodingData(const std::int32_t* bodyPartIds, std::size_t count, const BodyTreeManager& manager,
                             std::vector<std::int32_t>& out)
{
    for (std::size_t i = 0; i < count; ++i) {
        const BodyPartActuators* part = manager.FindBodyPartActuators(VibrationTree, bodyPartIds[i]);
        if (!part)
            continue;
        out.push_back(bodyPartIds[i]);
        // N comes from CellCount, while the triples come from walking Rows.
        out.push_back(static_cast<std::int32_t>(part->CellCount()));
        for (const std::vector<Actuator>& row : part->Rows())
            for (const Actuator& cell : row) {
                const ActuatorCharacteristics& c = cell.Characteristics();
                // Raw values go out, where WriteActuator clamps negatives to 0. The transient
                // count is the reserved one, not the number written.
                out.push_back(c.m_bands);
                out.push_back(c.m_points ? *c.m_points : 0);
                out.push_back(static_cast<std::int32_t>(cell.FrameTransients()));
            }
    }
}

std::string ReadBitField(const std::string& bits, int& position, int count)
{
    // Negative or out-of-range arguments return an empty field and leave position where it was.
    if (position < 0 || count < 0 || static_cast<std::size_t>(position) + static_cast<std::size_t>(count) > bits.size())
        return std::string();
    std::string field = bits.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(count));
    position += count;
    return field;
}

std::string DescribeHapticFrame(const std::vector<std::uint8_t>& bytes, int actuators, int bands, int notes,
                                int transients)
{
    std::string bits;
    bits.reserve(bytes.size() * 8);
    // Each byte expands most significant bit first, the order WriteBits fills them.
    for (std::uint8_t b : bytes)
        for (int i = 7; i >= 0; --i)
            bits.push_back(((b >> i) & 1) ? '1' : '0');
    int position = 0;
    std::string out = "\n";
    // The walk follows the builder's layout: the 7-bit frame time, then per actuator each band's
    // flag with notes of 6 + 7 bits, then transients of flag, amplitude, 7-bit frequency and time.
    out += "Frame time :" + ReadBitField(bits, position, 7) + "\n";
    out += "\n";
    for (int a = 0; a < actuators; ++a) {
        out += "Actuator " + std::to_string(a) + " : \n";
        for (int b = 0; b < bands; ++b) {
            out += "Band " + std::to_string(b) + " :\n";
            const std::string flag = ReadBitField(bits, position, 1);
            out += "- Flag :  " + flag + "\n";
            // A 0 flag ends this actuator's bands, and its transients are read next.
            if (flag == "0")
                break;
            for (int n = 0; n < notes; ++n) {
                out += "- Note " + std::to_string(n) + " :\n";
                out += "- - Amplitude : " + ReadBitField(bits, position, 6) + "\n";
                out += "- - Frequency :" + ReadBitField(bits, position, 7) + "\n";
            }
        }
        for (int t = 0; t < transients; ++t) {
            out += "Transient  " + std::to_string(t) + " :\n";
            const std::string flag = ReadBitField(bits, position, 1);
            out += "- Flag :  " + flag + "\n";
            // A 0 flag ends the transients and moves on to the next actuator.
            if (flag == "0")
                break;
            out += "- - Amplitude : " + ReadBitField(bits, position, 6) + "\n";
            out += "- - Frequency :" + ReadBitField(bits, position, 7) + "\n";
            out += "- - Time : " + ReadBitField(bits, position, 7) + "\n";
        }
    }
    out += "FULL FRAME BINARY : (" + std::to_string(bits.size()) + " bits)\n";
    // The whole stream is printed as well, with a space before each byte, followed by the bytes as
    // decimal integers.
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (i % 8 == 0)
            out += ' ';
        out += bits[i];
    }
    out += "\nFULL FRAME  INTEGER :";
    for (std::uint8_t b : bytes)
        out += std::to_string(b) + " ; ";
    return out;
}

}} // namespace Pellora::HapticRenderer
