/*
 * Reads a device description JSON text into a DeviceDescription and stops at the first nonzero
 * fault code. Each body part is checked in this order: its identity, then Resolution, then
 * ValueReport, then StreamCharacteristics, and finally CheckBodyPartSizes. CheckBodyPartSizes
 * bounds the cells, samples and frame bits using the saturating 64-bit arithmetic of FrameLimits.
 */
#include "engine/runtime/DeviceDescription.h"

#include "engine/materials/JsonRead.h"
#include "engine/runtime/FrameLimits.h"

#include <cstring>

namespace Pellora { namespace HapticRenderer {

namespace {

using JsonRead::Member;
using JsonRead::Value;

std::uint16_t GridSizeFault(const BodyPartDescription& part)
{
    // The product is taken in 64 bits because two int32 sizes could overflow 32 bits. For example,
    // 256 x 256 gives 65536 cells, exactly the limit, so it passes, while 257 x 256 gives 65792
    // and fails.
    if (part.m_height < 0 || part.m_angle < 0 || std::int64_t(part.m_height) * part.m_angle > kMaxCellsPerBodyPart)
        return DescriptionBadResolution;
    return DescriptionRead;
}

std::int64_t DescribedCells(const BodyPartDescription& part)
{
    // Negative sizes count as 0 cells, so the frame totals stay non-negative even for a part that
    // GridSizeFault would refuse.
    return std::int64_t(part.m_height < 0 ? 0 : part.m_height) * (part.m_angle < 0 ? 0 : part.m_angle);
}

// Each helper returns false both when the key is absent and when the JsonRead reader rejects the
// value, so a caller maps either case to one fault code.
bool IntMember(const Value& object, const char* key, std::int32_t& out)
{
    const Value* v = Member(object, key);
    return v && JsonRead::ReadInt(*v, out);
}

bool UInt8Member(const Value& object, const char* key, std::uint8_t& out)
{
    const Value* v = Member(object, key);
    return v && JsonRead::ReadUInt8(*v, out);
}

bool StringMember(const Value& object, const char* key, std::string& out)
{
    const Value* v = Member(object, key);
    return v && JsonRead::ReadString(*v, out);
}

const Value* ObjectMember(const Value& object, const char* key)
{
    const Value* v = Member(object, key);
    return v && v->is_object() ? v : nullptr;
}

std::uint16_t ReadResolution(const Value& characteristics, BodyPartDescription& part)
{
    const Value* resolution = ObjectMember(characteristics, "Resolution");
    std::int32_t allEqual = 0;
    if (!resolution || !IntMember(*resolution, "Height", part.m_height)
        || !IntMember(*resolution, "Angle", part.m_angle) || !IntMember(*resolution, "Offset", part.m_offset)
        || !IntMember(*resolution, "AllEqual", allEqual))
        return DescriptionBadResolution;
    // Any nonzero AllEqual integer counts as true; for example, 2 reads as true.
    part.m_allEqual = allEqual != 0;
    // A missing member and an oversized grid both come back as DescriptionBadResolution, so the
    // two cases cannot be told apart.
    return GridSizeFault(part);
}

std::uint16_t ReadValueReports(const Value& characteristics, BodyPartDescription& part)
{
    const Value* reports = Member(characteristics, "ValueReport");
    if (!reports || !reports->is_array())
        return DescriptionBadValueReport;
    // Reports are read in order, and the first bad one stops the read, while reports stored before
    // it stay in the part.
    for (const Value& element : *reports) {
        ValueReport report;
        if (!element.is_object() || !UInt8Member(element, "ActuatorType", report.m_actuatorType)
            || !IntMember(element, "Height", report.m_height) || !IntMember(element, "Theta", report.m_theta)
            || !IntMember(element, "FrequencyMin", report.m_frequencyMin)
            || !IntMember(element, "FrequencyMax", report.m_frequencyMax)
            || !IntMember(element, "FrequencyResonance", report.m_frequencyResonance))
            return DescriptionBadValueReport;
        // A negative row or column names no cell and would alias the key of another one.
        if (report.m_height < 0 || report.m_theta < 0)
            return DescriptionBadValueReport;
        // emplace keeps the first report of a key.
        part.m_valueReports.emplace(ValueReportKey(report.m_height, report.m_theta), report);
    }
    return DescriptionRead;
}

std::uint16_t ReadBodyPart(const Value& element, BodyPartDescription& part)
{
    if (!element.is_object() || !UInt8Member(element, "Perception", part.m_perception)
        || !IntMember(element, "BodypartID", part.m_bodyPartId))
        return DescriptionBadBodyPart;

    const Value* characteristics = ObjectMember(element, "Characteristics");
    if (!characteristics)
        return DescriptionNoSections;
    // Every fault code is nonzero, so each if-with-initializer returns the first fault and skips
    // the sections after it.
    if (const std::uint16_t code = ReadResolution(*characteristics, part))
        return code;
    if (const std::uint16_t code = ReadValueReports(*characteristics, part))
        return code;

    const Value* stream = ObjectMember(element, "StreamCharacteristics");
    if (!stream)
        return DescriptionNoSections;
    if (!IntMember(*stream, "Bands", part.m_bands) || !IntMember(*stream, "Points", part.m_points)
        || !IntMember(*stream, "Transients", part.m_transients))
        return DescriptionBadStream;
    return CheckBodyPartSizes(part);
}

} // namespace

std::int64_t DescribedFrameBits(const BodyPartDescription& part)
{
    // Example: 8 points, 2 bands and 0 transients give (8 x 13 + 1) x 2 = 210 bits per cell, and
    // 32 cells give 6,720 bits.
    return SaturatedProduct(CellFrameBits(part.m_points, part.m_bands, part.m_transients), DescribedCells(part));
}

std::int64_t DescribedFrameSamples(const BodyPartDescription& part)
{
    // A cell without points still renders one sample; one without bands still walks its render's
    // clock through all its points.
    const std::int64_t points = part.m_points < 1 ? 1 : part.m_points;
    const std::int64_t bands = part.m_bands < 1 ? 1 : part.m_bands;
    // Example: a part of 32 cells with 8 points and 2 bands gives 8 x 2 x 32 = 512 samples.
    return SaturatedProduct(SaturatedProduct(points, bands), DescribedCells(part));
}

std::uint16_t CheckBodyPartSizes(const BodyPartDescription& part)
{
    // The grid is checked first, so an oversized grid reports a resolution fault rather than a
    // stream fault.
    if (const std::uint16_t code = GridSizeFault(part))
        return code;
    // Negative counts are refused here even though the size helpers clamp them, so a part that
    // passes has all three counts non-negative.
    if (part.m_bands < 0 || part.m_points < 0 || part.m_transients < 0
        || DescribedFrameSamples(part) > kMaxFrameSamplesPerBodyPart
        || DescribedFrameBits(part) > kMaxBodyPartFrameBits)
        return DescriptionBadStream;
    return DescriptionRead;
}

std::uint16_t ParseDeviceDescription(const char* text, DeviceDescription& description)
{
    if (!text)
        return DescriptionNotJson;
    // The trailing false turns off exceptions, so malformed text yields a discarded value, which
    // is reported as DescriptionNotJson.
    const Value document = Value::parse(text, text + std::strlen(text), nullptr, false);
    if (document.is_discarded())
        return DescriptionNotJson;

    if (!StringMember(document, "DeviceName", description.m_deviceName)
        || !StringMember(document, "Manufacturer", description.m_manufacturer)
        || !StringMember(document, "Version", description.m_version)
        || !IntMember(document, "NumberBodyPart", description.m_numberBodyPart)
        || !IntMember(document, "StreamBodyType", description.m_streamBodyType)
        || !UInt8Member(document, "TargetingType", description.m_targetingType))
        return DescriptionBadDevice;

    const Value* bodyParts = Member(document, "Bodypart");
    if (!bodyParts || !bodyParts->is_array())
        return DescriptionBadDevice;
    for (const Value& element : *bodyParts) {
        BodyPartDescription part;
        if (const std::uint16_t code = ReadBodyPart(element, part))
            return code;
        // A part is appended only after ReadBodyPart returns 0, so the vector never holds a
        // half-read part.
        description.m_bodyParts.push_back(std::move(part));
    }
    return DescriptionRead;
}

}} // namespace Pellora::HapticRenderer
