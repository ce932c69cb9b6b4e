/*
 * Converts nlohmann::json values to fixed-width targets. WholePart reduces any JSON number to a
 * 64-bit whole part, FitInt32 checks its range, and the public readers add boolean handling and
 * type tests on top. Every reader tests the JSON type before calling get, so a mismatched value
 * yields false instead of an exception, and out is left untouched on failure.
 */
#include "JsonRead.h"

#include <cmath>
#include <limits>

namespace Pellora { namespace HapticRenderer { namespace JsonRead {

namespace {

// The whole part of a JSON number as a 64-bit value, when it has one that fits.
bool WholePart(const Value& value, std::int64_t& out)
{
    // is_number_integer is also true for unsigned values, so those are excluded here and handled
    // next.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        out = value.get<std::int64_t>();
        return true;
    }
    if (value.is_number_unsigned()) {
        const std::uint64_t u = value.get<std::uint64_t>();
        // An unsigned value above INT64_MAX, such as 2^63, would wrap when cast, so it is refused.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
        out = static_cast<std::int64_t>(u);
        return true;
    }
    if (value.is_number_float()) {
        // trunc cuts toward zero: 2.7 becomes 2.0 and -2.7 becomes -2.0.
        const double d = std::trunc(value.get<double>());
        // 2^63 is exactly representable; anything at or beyond it (and NaN) does not fit.
        if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0))
            return false;
        out = static_cast<std::int64_t>(d);
        return true;
    }
    return false;
}

bool FitInt32(std::int64_t whole, std::int32_t& out)
{
    // Example: 3000000000 lies above 2^31 - 1, so the answer is false and out keeps its old value.
    if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(whole);
    return true;
}

} // namespace

bool ReadInt(const Value& value, std::int32_t& out)
{
    // Accepting booleans is the only difference between ReadInt and ReadCode.
    if (value.is_boolean()) {
        out = value.get<bool>() ? 1 : 0;
        return true;
    }
    return ReadCode(value, out);
}

bool ReadCode(const Value& value, std::int32_t& out)
{
    std::int64_t whole = 0;
    return WholePart(value, whole) && FitInt32(whole, out);
}

bool ReadUInt8(const Value& value, std::uint8_t& out)
{
    if (value.is_boolean()) {
        out = value.get<bool>() ? 1 : 0;
        return true;
    }
    std::int64_t whole = 0;
    if (!WholePart(value, whole))
        return false;
    // The value passes through uint64 so that the mask acts on two's-complement bits: -1 gives
    // 255, 256 gives 0, and 300.9 gives 44.
    out = static_cast<std::uint8_t>(static_cast<std::uint64_t>(whole) & 0xFFu);
    return true;
}

bool ReadDouble(const Value& value, double& out)
{
    if (!value.is_number())
        return false;
    out = value.get<double>();
    return true;
}

bool ReadBool(const Value& value, bool& out)
{
    if (!value.is_boolean())
        return false;
    out = value.get<bool>();
    return true;
}

bool ReadString(const Value& value, std::string& out)
{
    if (!value.is_string())
        return false;
    out = value.get_ref<const std::string&>();
    return true;
}

const Value* Member(const Value& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    // The pointer refers into object itself and is not a copy.
    return it == object.end() ? nullptr : &*it;
}

bool IsNonEmpty(const Value& value)
{
    if (value.is_null())
        return false;
    // A string, number or boolean counts as non-empty even when it is "" or 0.
    if (value.is_array() || value.is_object())
        return !value.empty();
    return true;
}

}}} // namespace Pellora::HapticRenderer::JsonRead
