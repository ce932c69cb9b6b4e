#pragma once
// The records a device description JSON text is read into, and its reader.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Pellora { namespace HapticRenderer {

struct ValueReport {
    std::uint8_t m_actuatorType = 0;
    std::int32_t m_height = 0; // row of the cell
    std::int32_t m_theta = 0;  // column of the cell
    std::int32_t m_frequencyMin = 0;
    std::int32_t m_frequencyMax = 0;
    std::int32_t m_frequencyResonance = 0;
};

// Key of the value report of the cell in a row and column: row x 100 + column, in 64 bits so
// that no position read from a description can wrap onto another.
constexpr std::int64_t ValueReportKey(std::int64_t row, std::int64_t column)
{
    return row * 100 + column;
}

struct BodyPartDescription {
    std::uint8_t m_perception = 0; // 1 vibration and texture, 3 stiffness
    std::int32_t m_bodyPartId = 0;
    std::int32_t m_height = 0; // rows
    std::int32_t m_angle = 0;  // columns
    std::int32_t m_offset = 0; // angular offset of the columns, in turns
    bool m_allEqual = false;
    std::map<std::int64_t, ValueReport> m_valueReports; // keyed by ValueReportKey
    std::int32_t m_bands = 0;
    std::int32_t m_points = 0;
    std::int32_t m_transients = 0;
};

struct DeviceDescription {
    std::string m_deviceName;
    std::string m_manufacturer;
    std::string m_version;
    std::int32_t m_numberBodyPart = 0;
    std::uint8_t m_targetingType = 0;
    std::int32_t m_streamBodyType = 0;
    std::vector<BodyPartDescription> m_bodyParts;
};

// Result codes of the reader.
enum DescriptionResult : std::uint16_t {
    DescriptionRead = 0,
    DescriptionNotJson = 10,
    DescriptionBadDevice = 11,      // a device member missing or mistyped, or not an object
    DescriptionBadBodyPart = 12,    // a body part not an object, or its perception or id
    DescriptionNoSections = 13,     // no "Characteristics" or "StreamCharacteristics" object
    DescriptionBadResolution = 14,  // "Resolution" or its sizes (also negative or too many cells)
    DescriptionBadValueReport = 15, // "ValueReport" or one of its reports (also negative positions)
    DescriptionBadStream = 16,      // "Bands", "Points", "Transients" (also negative, or a frame too large)
};

// Reads a NUL-terminated UTF-8 text into the description, stopping at the first fault. Body parts
// read completely before a fault stay in the description.
std::uint16_t ParseDeviceDescription(const char* text, DeviceDescription& description);

// The frame bits a described body part reserves, in 64 bits (saturating far above any valid size).
std::int64_t DescribedFrameBits(const BodyPartDescription& part);
// The samples its cells render per frame, cells x max(points, 1) x max(bands, 1): what each of
// their sample buffers holds, and the sample times of the clock that renders them. In 64 bits
// (saturating likewise).
std::int64_t DescribedFrameSamples(const BodyPartDescription& part);

// Whether the sizes of a body part are ones a grid can be built and rendered with: non-negative
// counts, at most kMaxCellsPerBodyPart cells, kMaxFrameSamplesPerBodyPart samples and
// kMaxBodyPartFrameBits frame bits a frame. The reader refuses every other body part; the fault
// code says which member is to blame (0 when sound).
std::uint16_t CheckBodyPartSizes(const BodyPartDescription& part);

}} // namespace Pellora::HapticRenderer
