// Which descriptions the registry can read, and the body-part ids it takes from them.
#include "providers/morvane/BodyPartIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pellora::MorvaneProvider::ReadBodyPartIds;

// Pastes each '|'-separated piece of ids raw as a BodypartID value, so a piece can be any JSON
// text. For "212|112", the first find stops at 3 and gives "212"; start becomes 4, the find fails,
// end is clamped to 7 and the piece is "112"; start becomes 8 and the loop ends.
std::string WithIds(const std::string& ids)
{
    std::string parts;
    std::string::size_type start = 0;
    // The <= makes empty input, or a trailing '|', still produce one entry with an empty value.
    while (start <= ids.size()) {
        const auto end = std::min(ids.find('|', start), ids.size());
        parts += (parts.empty() ? "" : ",") + std::string("{\"Perception\":1,\"BodypartID\":") +
                 ids.substr(start, end - start) + "}";
        start = end + 1;
    }
    return "{\"DeviceName\":\"d\",\"Bodypart\":[" + parts + "]}";
}

TEST(BodyPartIds, ReadsNumbersAsTheJsonConversionDoes)
{
    struct Case {
        std::string text;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {WithIds("212|112"), {212, 112}},
        {WithIds("212.9|-3.5|1e2"), {212, -3, 100}},
        {WithIds("true|false"), {1, 0}},
        {WithIds("2147483647|-2147483648|2147483647.5"), {2147483647, -2147483648, 2147483647}},
        {"{\"DeviceName\":\"no body parts\"}", {}},
        {"{\"Bodypart\":[]}", {}},
        {"{\"Bodypart\":null}", {}},
        // A "Bodypart" object is walked as the JSON library walks one: its member values, in key
        // order.
        {"{\"Bodypart\":{}}", {}},
        {"{\"Bodypart\":{\"b\":{\"BodypartID\":112},\"a\":{\"BodypartID\":212}}}", {212, 112}},
        {" null ", {}},
    };
    for (const Case& c : cases) {
        std::vector<int> ids;
        // A description with no body parts, whether the key is absent, null or empty, and even a
        // top-level null, succeeds with no ids.
        EXPECT_TRUE(ReadBodyPartIds(c.text, ids)) << c.text;
        EXPECT_EQ(ids, c.ids) << c.text;
    }
}

TEST(BodyPartIds, RefusesWhatDoesNotConvert)
{
    // Refused: text that is not JSON or has trailing text, a root other than an object, entries
    // that are not objects or lack BodypartID, ids given as strings, null or arrays, and numbers
    // whose integer part lies outside int.
    const std::string cases[] = {
        "",
        "not json",
        WithIds("212") + " trailing",
        "[{\"BodypartID\":212}]",
        "\"text\"",
        "12",
        "{\"Bodypart\":{\"BodypartID\":212}}",
        "{\"Bodypart\":212}",
        "{\"Bodypart\":[212]}",
        "{\"Bodypart\":[null]}",
        "{\"Bodypart\":[{}]}",
        WithIds("212|\"112\""),
        WithIds("212|null"),
        WithIds("[212]"),
        // Outside the int range: a wrapping conversion would read 212 from 2^32 + 212.
        WithIds("4294967508"),
        WithIds("2147483648"),
        WithIds("-2147483649"),
        WithIds("18446744073709551615"),
        WithIds("1e10"),
        WithIds("-2147483649.5"),
    };
    for (const std::string& text : cases) {
        std::vector<int> ids;
        // Only the result is checked here; what ids holds after a refusal is not tested.
        EXPECT_FALSE(ReadBodyPartIds(text, ids)) << text;
    }
}

} // namespace
