/*
 * Rebuilds each device's frame layout from the engine, then uses it to cut captured frame bytes
 * into per-actuator values. The constructor adds every description to a body tree manager, reads
 * back the manager's frame decoding data and cell characteristics, and fills m_layouts keyed by
 * device id. Layout looks an entry up; the static Decode walks the bits with BitReader in layout
 * order. Describe and SoundingLine both go through Layout and Decode and render the result as
 * text. The body tree manager is built from *m_registry, so m_registry has to be declared, and
 * therefore constructed, first.
 */
#include "CaptureDecoder.h"

#include "engine/materials/HMaterialManager.h"
#include "engine/materials/JsonRead.h"
#include "engine/runtime/BodyTreeManager.h"
#include "engine/runtime/HapticFrame.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace MvSim {

namespace {

using namespace Pellora::HapticRenderer;

// The body-part ids a description lists, in order, read as the provider reads them; nothing
// when the text or one of its ids cannot be read (the provider then skips the device).
std::optional<std::vector<std::int32_t>> BodyPartIds(const std::string& description)
{
    try {
        const nlohmann::json doc = nlohmann::json::parse(description);
        std::vector<std::int32_t> ids;
        // A document that is not an object gives an empty list when it is JSON null, as the text
        // "null" parses. Anything else, such as an array or a number, gives nothing.
        if (!doc.is_object())
            return doc.is_null() ? std::make_optional(ids) : std::nullopt;
        auto list = doc.find("Bodypart");
        // Without a "Bodypart" key the device is still read, with no ids.
        if (list == doc.end())
            return ids;
        for (const nlohmann::json& part : *list) {
            std::int32_t id = 0;
            // A single entry that is not an object, or that lacks a readable BodypartID, fails the
            // whole description, not only that entry.
            auto member = part.is_object() ? part.find("BodypartID") : part.end();
            if (member == part.end() || !JsonRead::ReadInt(*member, id))
                return std::nullopt;
            ids.push_back(id);
        }
        return ids;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// Reads fixed-width fields, most significant bit first, from a byte vector it refers to and does
// not copy. The vector must outlive the reader.
class BitReader {
public:
    explicit BitReader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    // The next count bits, most significant first; false past the end.
    bool Read(int count, int& value)
    {
        // The bounds are checked before anything is written, so a failed read leaves both value
        // and position unchanged. For example, 10 bytes hold 80 bits, so a 7-bit read at position
        // 75 fails.
        if (m_position + static_cast<std::size_t>(count) > m_bytes.size() * 8)
            return false;
        value = 0;
        for (int i = 0; i < count; ++i, ++m_position)
            value = (value << 1) | ((m_bytes[m_position / 8] >> (7 - m_position % 8)) & 1);
        return true;
    }
    std::size_t Position() const { return m_position; }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_position = 0;
};

// The 6-bit code maps linearly onto 0..1: 63 gives 1.0 and 21 gives 0.333.
double Amplitude(int code)
{
    return code / 63.0;
}

// The middle of the codes' frequency step is not known: the lower edge is reported.
double Frequency(int code, const ActuatorLayout& a)
{
    // A cell without characteristics keeps both bounds at 0, so each of its codes reads as 0 Hz.
    if (a.frequencyMax <= a.frequencyMin)
        return a.frequencyMin;
    // The 7-bit code spans the range in 127 steps. With a range of 40..300 Hz, code 0 gives 40,
    // code 64 gives about 171.0, and code 127 gives 300.
    return a.frequencyMin + code * (a.frequencyMax - a.frequencyMin) / 127.0;
}

// Formats one double with a printf pattern. snprintf cuts anything beyond 63 characters.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

CaptureDecoder::CaptureDecoder(const DeviceSet& set)
    : m_registry(std::make_unique<HMaterialManager>()), m_bodyTrees(std::make_unique<BodyTreeManager>(*m_registry))
{
    for (const DeviceScript& device : set.devices) {
        // Every device is added to the engine, even one whose ids cannot be read below.
        m_bodyTrees->AddDevice(device.description.c_str());
        std::optional<std::vector<std::int32_t>> ids = BodyPartIds(device.description);
        if (!ids)
            continue;
        std::vector<std::int32_t> data;
        AppendFrameDecodingData(ids->data(), ids->size(), *m_bodyTrees, data);
        std::vector<ActuatorLayout> layout;
        // Per held id: id, N, then N triples (bands, points, transients) in frame order, which is
        // the order of the part's rows and cells.
        for (std::size_t i = 0; i + 1 < data.size();) {
            const std::int32_t id = data[i];
            const std::int32_t n = data[i + 1];
            i += 2;
            // The part's cells in frame order, with their places in the grid.
            std::vector<ActuatorLayout> cells;
            // When the tree has no such part, cells stays empty and the actuators below get a
            // default row, column and frequency range.
            if (const BodyPartActuators* part = m_bodyTrees->FindBodyPartActuators(VibrationTree, id))
                for (std::size_t r = 0; r < part->Rows().size(); ++r)
                    for (std::size_t c = 0; c < part->Rows()[r].size(); ++c) {
                        ActuatorLayout a;
                        a.bodyPartId = id;
                        a.row = static_cast<int>(r);
                        a.column = static_cast<int>(c);
                        const Actuator& cell = part->Rows()[r][c];
                        if (cell.HasCharacteristics()) {
                            a.frequencyMin = cell.Characteristics().m_frequencyMin;
                            a.frequencyMax = cell.Characteristics().m_frequencyMax;
                        }
                        cells.push_back(a);
                    }
            // The loop stops after n triples or when data runs out, so a short record yields fewer
            // actuators. For example, data {5,2,1,4,0,1,4,0} gives two actuators of part 5, each
            // with 1 band, 4 points and 0 transients.
            for (std::int32_t k = 0; k < n && i + 3 <= data.size(); ++k, i += 3) {
                // Triples beyond the number of cells fall back to row 0, column 0 and a zero
                // frequency range.
                ActuatorLayout a = static_cast<std::size_t>(k) < cells.size() ? cells[static_cast<std::size_t>(k)]
                                                                               : ActuatorLayout{};
                a.bodyPartId = id;
                // Negative counts are clamped to 0, so Decode never sizes a vector from a negative
                // value.
                a.bands = std::max(data[i], 0);
                a.points = std::max(data[i + 1], 0);
                a.transients = std::max(data[i + 2], 0);
                layout.push_back(a);
            }
        }
        // Only a device that yields at least one actuator gets an entry, which is why Layout
        // returns null for the others.
        if (!layout.empty())
            m_layouts[device.id] = std::move(layout);
    }
}

CaptureDecoder::~CaptureDecoder() = default;

// The pointer refers into m_layouts, which only the constructor writes. It stays valid as long as
// the decoder exists.
const std::vector<ActuatorLayout>* CaptureDecoder::Layout(const std::string& deviceId) const
{
    auto it = m_layouts.find(deviceId);
    return it == m_layouts.end() ? nullptr : &it->second;
}

// The bit stream is a 7-bit frame time, then each actuator in layout order. Each band has a 1-bit
// flag followed by points pairs of 6-bit amplitude and 7-bit frequency. After the bands come up to
// transients entries, each a flag and then 6, 7 and 7 bits.
std::optional<DecodedFrame> CaptureDecoder::Decode(const std::vector<ActuatorLayout>& layout,
                                                   const std::vector<std::uint8_t>& bytes, std::string& error)
{
    BitReader bits(bytes);
    DecodedFrame frame;
    // The returned nullopt converts to the function's optional. The message carries the bit
    // position at which reading stopped.
    const auto fail = [&](const std::string& why) {
        error = why + " at bit " + std::to_string(bits.Position());
        return std::nullopt;
    };
    if (!bits.Read(7, frame.frameTimeMs))
        return fail("no frame time");
    for (const ActuatorLayout& a : layout) {
        DecodedActuator actuator;
        actuator.layout = a;
        actuator.amplitudes.assign(static_cast<std::size_t>(a.bands), {});
        actuator.frequencies.assign(static_cast<std::size_t>(a.bands), {});
        for (int b = 0; b < a.bands; ++b) {
            int flag = 0;
            if (!bits.Read(1, flag))
                return fail("frame ends in a band flag");
            // Each band the layout counts must be flagged as present. A 0 rejects the whole frame
            // rather than skipping the band.
            if (flag != 1)
                return fail("band flag 0");
            for (int k = 0; k < a.points; ++k) {
                int amplitude = 0;
                int frequency = 0;
                if (!bits.Read(6, amplitude) || !bits.Read(7, frequency))
                    return fail("frame ends in a sample");
                actuator.amplitudes[static_cast<std::size_t>(b)].push_back(Amplitude(amplitude));
                actuator.frequencies[static_cast<std::size_t>(b)].push_back(Frequency(frequency, a));
            }
        }
        // Transients follow while their flag is 1, up to the count; a 0 flag ends them early.
        for (int t = 0; t < a.transients; ++t) {
            int flag = 0;
            if (!bits.Read(1, flag))
                return fail("frame ends in a transient flag");
            if (flag == 0)
                break;
            int amplitude = 0;
            int frequency = 0;
            int time = 0;
            if (!bits.Read(6, amplitude) || !bits.Read(7, frequency) || !bits.Read(7, time))
                return fail("frame ends in a transient");
            actuator.transients.push_back({Amplitude(amplitude), Frequency(frequency, a), time});
        }
        frame.actuators.push_back(std::move(actuator));
    }
    // The bytes must be exactly the bits used, rounded up to whole bytes. For example, 7 bits of
    // frame time plus one band of 4 points (1 + 4 × 13 = 53) makes 60 bits, which needs 8 bytes; 9
    // bytes fail.
    if (bytes.size() != (bits.Position() + 7) / 8)
        return fail(std::to_string(bytes.size()) + " bytes where the layout takes " +
                    std::to_string((bits.Position() + 7) / 8) + ", ending");
    return frame;
}

std::string CaptureDecoder::Describe(const CapturedFrame& captured) const
{
    std::string text = std::to_string(captured.ms) + " ms " + captured.deviceId + " " +
                       (captured.threw ? std::string("threw") : HResultText(captured.result));
    text += ", " + std::to_string(captured.bytes.size()) + " bytes";

    const std::vector<ActuatorLayout>* layout = Layout(captured.deviceId);
    // A missing layout or an undecodable frame still gets the header line, with the reason on a
    // second line.
    if (!layout)
        return text + "\n  no layout: the device set has no such device with body parts\n";
    std::string error;
    std::optional<DecodedFrame> frame = Decode(*layout, captured.bytes, error);
    if (!frame)
        return text + "\n  undecodable: " + error + "\n";
    text += ", frame time " + std::to_string(frame->frameTimeMs) + " ms\n";
    for (std::size_t i = 0; i < frame->actuators.size(); ++i) {
        const DecodedActuator& a = frame->actuators[i];
        text += "  actuator " + std::to_string(i) + " (part " + std::to_string(a.layout.bodyPartId) + ", row " +
                std::to_string(a.layout.row) + ", column " + std::to_string(a.layout.column) + ")\n";
        for (std::size_t b = 0; b < a.amplitudes.size(); ++b) {
            text += "    band " + std::to_string(b) + " amplitude";
            for (double v : a.amplitudes[b])
                text += Format(" %.3f", v);
            text += " frequency";
            for (double v : a.frequencies[b])
                text += Format(" %.1f", v);
            text += "\n";
        }
        for (const DecodedTransient& t : a.transients)
            text += "    transient amplitude" + Format(" %.3f", t.amplitude) + " frequency" +
                    Format(" %.1f", t.frequency) + " time " + std::to_string(t.timeMs) + " ms\n";
    }
    return text;
}

std::string CaptureDecoder::SoundingLine(const CapturedFrame& captured) const
{
    const std::vector<ActuatorLayout>* layout = Layout(captured.deviceId);
    std::string error;
    // A device without a layout decodes to nothing, so its line is empty.
    const std::optional<DecodedFrame> frame = layout ? Decode(*layout, captured.bytes, error) : std::nullopt;
    if (!frame || !frame->Sounds())
        return std::string();
    std::vector<std::string> values;
    for (const DecodedActuator& a : frame->actuators) {
        // Starting at 0 means an actuator whose amplitudes are all zero prints ".".
        double strongest = 0;
        for (const auto& band : a.amplitudes)
            for (double v : band)
                strongest = std::max(strongest, v);
        for (const DecodedTransient& t : a.transients)
            strongest = std::max(strongest, t.amplitude);
        values.push_back(strongest > 0 ? Format("%.2f", strongest) : std::string("."));
    }
    // Neighbours of one value are written once with their count: a vest of 48 actuators all
    // playing one material fits a line.
    std::string text = std::to_string(captured.ms) + " ms " + captured.deviceId;
    // This is run-length grouping. For example, the values ".", ".", "0.50", "0.50", "0.50" print
    // as " .x2 0.50x3".
    for (std::size_t i = 0; i < values.size();) {
        std::size_t same = 1;
        while (i + same < values.size() && values[i + same] == values[i])
            ++same;
        text += " " + values[i] + (same > 1 ? "x" + std::to_string(same) : std::string());
        i += same;
    }
    // The result is appended only when it is worth noting, that is when SendFrame threw or did not
    // return S_OK.
    if (captured.threw || captured.result != S_OK)
        text += " (" + (captured.threw ? std::string("threw") : HResultText(captured.result)) + ")";
    return text + "\n";
}

// True as soon as any band amplitude or any transient amplitude is above 0; false for a frame with
// no actuators.
bool DecodedFrame::Sounds() const
{
    for (const DecodedActuator& actuator : actuators) {
        for (const auto& band : actuator.amplitudes) {
            if (std::any_of(band.begin(), band.end(), [](double a) { return a > 0.0; }))
                return true;
        }
        for (const DecodedTransient& transient : actuator.transients) {
            if (transient.amplitude > 0.0)
                return true;
        }
    }
    return false;
}

} // namespace MvSim
