#include "BodyPartIds.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace Pellora { namespace MorvaneProvider {

namespace {

using Json = nlohmann::json;

// An int as the JSON library converts one, but refusing values that do not fit: the library's
// conversion would wrap them, or be undefined for large fractions.
bool ToInt(const Json& value, int& out)
{
    constexpr double lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    if (value.is_boolean()) {
        out = value.get<bool>() ? 1 : 0;
        return true;
    }
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return false;
        out = static_cast<int>(u);
        return true;
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(i);
        return true;
    }
    if (value.is_number_float()) {
        const double whole = std::trunc(value.get<double>());
        if (!(whole >= lowest && whole <= highest))
            return false;
        out = static_cast<int>(whole);
        return true;
    }
    return false;
}

} // namespace

bool ReadBodyPartIds(const std::string& description, std::vector<int>& ids)
{
    const Json document = Json::parse(description, nullptr, /*allow_exceptions*/ false);
    if (document.is_discarded())
        return false;
    if (document.is_null())
        return true;
    if (!document.is_object())
        return false;
    const auto parts = document.find("Bodypart");
    if (parts == document.end())
        return true;
    // Walked as the JSON library walks any value: an object's member values in key order, a single
    // value once, null not at all.
    for (const Json& part : *parts) {
        if (!part.is_object())
            return false;
        const auto id = part.find("BodypartID");
        int value = 0;
        if (id == part.end() || !ToInt(*id, value))
            return false;
        ids.push_back(value);
    }
    return true;
}

}} // namespace Pellora::MorvaneProvider
