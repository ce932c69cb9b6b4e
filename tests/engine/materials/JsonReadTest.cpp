// The typed reads every reader relies on, and the behaviour of the installed JSON library that the
// readers and writers depend on (iteration, key order, number formatting, parse errors).
#include "engine/materials/JsonRead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Pellora::HapticRenderer::JsonRead;
using nlohmann::json;

// One input text with what ReadInt and ReadCode should return for it; intValue is checked only for
// the reads whose flag is true, and both reads must give the same number.
struct IntCase { const char* text; bool asInt; std::int32_t intValue; bool asCode; };

TEST(JsonRead, IntegerAndCodeReads)
{
    // Integral inputs from the edges of the 32-bit range, just past them, in exponent form, and as
    // non-numbers, so that every rejection is a plain false rather than a clamped or wrapped
    // result.
    const IntCase cases[] = {
        {"7", true, 7, true},
        {"-7", true, -7, true},
        {"2.9", true, 2, true},     // a fraction is cut toward zero
        {"-2.9", true, -2, true},
        {"true", true, 1, false},    // a boolean is an integer but not a code
        {"false", true, 0, false},
        {"2147483647", true, 2147483647, true},
        {"-2147483648", true, -2147483647 - 1, true},
        {"2147483648", false, 0, false}, // does not fit: a wrong type, never a wrapped value
        {"3e9", false, 0, false},
        {"1e20", false, 0, false},
        {"18446744073709551615", false, 0, false},
        {"\"3\"", false, 0, false},
        {"null", false, 0, false},
        {"[1]", false, 0, false},
        {"{}", false, 0, false},
    };
    for (const IntCase& c : cases) {
        const json v = json::parse(c.text);
        // Both outputs start at -99 and are compared only after a successful read.
        std::int32_t i = -99, code = -99;
        EXPECT_EQ(ReadInt(v, i), c.asInt) << c.text;
        if (c.asInt) {
            EXPECT_EQ(i, c.intValue) << c.text;
        }
        // ReadCode takes the same numbers as ReadInt and differs only in refusing booleans.
        EXPECT_EQ(ReadCode(v, code), c.asCode) << c.text;
        if (c.asCode) {
            EXPECT_EQ(code, c.intValue) << c.text;
        }
    }
}

TEST(JsonRead, OtherTypedReads)
{
    double d = 0;
    EXPECT_TRUE(ReadDouble(json::parse("3"), d));
    EXPECT_EQ(d, 3.0);
    EXPECT_TRUE(ReadDouble(json::parse("-0.25"), d));
    EXPECT_EQ(d, -0.25);
    EXPECT_FALSE(ReadDouble(json::parse("true"), d));
    EXPECT_FALSE(ReadDouble(json::parse("\"1\""), d));
    EXPECT_FALSE(ReadDouble(json(nullptr), d));

    bool b = false;
    EXPECT_TRUE(ReadBool(json::parse("true"), b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(ReadBool(json::parse("1"), b));

    std::string s;
    EXPECT_TRUE(ReadString(json::parse("\"x\""), s));
    EXPECT_EQ(s, "x");
    EXPECT_FALSE(ReadString(json::parse("1"), s));

    std::uint8_t u = 0;
    EXPECT_TRUE(ReadUInt8(json::parse("2"), u));
    EXPECT_EQ(u, 2);
    EXPECT_TRUE(ReadUInt8(json::parse("300"), u));
    // Unlike ReadInt, a number above the range is kept modulo 256 here: 300 - 256 = 44. A number
    // too large to convert, such as 1e300, still fails.
    EXPECT_EQ(u, 44);
    EXPECT_TRUE(ReadUInt8(json::parse("true"), u));
    EXPECT_EQ(u, 1);
    EXPECT_FALSE(ReadUInt8(json::parse("1e300"), u));
    EXPECT_FALSE(ReadUInt8(json::parse("\"2\""), u));
}

TEST(JsonRead, MembersAndEmptiness)
{
    const json doc = json::parse(R"({"a": null, "b": [], "c": {}, "d": 0, "e": "", "f": [0]})");
    // Member answers null for a missing key and for any value that is not an object, whatever the
    // key.
    ASSERT_NE(Member(doc, "a"), nullptr); // present with a null value is still a member
    EXPECT_EQ(Member(doc, "z"), nullptr);
    EXPECT_EQ(Member(json::parse("[1]"), "a"), nullptr);
    EXPECT_EQ(Member(json::parse("3"), "a"), nullptr);
    // Only null and empty containers count as empty; zero, an empty string and an array holding
    // zero do not.
    EXPECT_FALSE(IsNonEmpty(doc["a"]));
    EXPECT_FALSE(IsNonEmpty(doc["b"]));
    EXPECT_FALSE(IsNonEmpty(doc["c"]));
    EXPECT_TRUE(IsNonEmpty(doc["d"]));
    EXPECT_TRUE(IsNonEmpty(doc["e"]));
    EXPECT_TRUE(IsNonEmpty(doc["f"]));
}

// Collects the dump of every value a range-for over v yields, to show what the library iterates
// for each kind of value.
std::vector<std::string> Walk(const json& v)
{
    std::vector<std::string> seen;
    for (const json& element : v)
        seen.push_back(element.dump());
    return seen;
}

TEST(JsonLibrary, IterationOfAnyValue)
{
    // Arrays in order, objects as member values in key order, a single value once, null never.
    EXPECT_EQ(Walk(json::parse("[3,1,2]")), (std::vector<std::string>{"3", "1", "2"}));
    // Objects are stored sorted by key, so b, a, c yields 1, 2, 3.
    EXPECT_EQ(Walk(json::parse(R"({"b":2,"a":1,"c":3})")), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Walk(json::parse("5")), (std::vector<std::string>{"5"}));
    EXPECT_EQ(Walk(json::parse("\"s\"")), (std::vector<std::string>{"\"s\""}));
    EXPECT_TRUE(Walk(json(nullptr)).empty());
}

TEST(JsonLibrary, CompactWritingInByteOrderOfKeys)
{
    json o;
    o["m_b"] = 1;
    o["m_HDFlag"] = false;
    o["m_a"] = 1.0;
    o["Z"] = 0.25;
    o["m_list"] = json::array({2, 0.5});
    // Keys sort by byte, so "Z" comes first and "m_HDFlag" precedes "m_a" since 'H' is below 'a'.
    // Doubles keep ".0" while integers do not.
    EXPECT_EQ(o.dump(), R"({"Z":0.25,"m_HDFlag":false,"m_a":1.0,"m_b":1,"m_list":[2,0.5]})");
    EXPECT_EQ(json(0.2).dump(), "0.2");
    EXPECT_EQ(json(150.0).dump(), "150.0");
}

TEST(JsonLibrary, ParseErrorsAreExceptionsOfTheLibrary)
{
    // Empty input, an unclosed object, a number out of double range, trailing text, a trailing
    // comma and a cut literal all throw the library's base exception.
    for (const char* text : {"", "{", "1e400", "{} x", "[1,]", "nul"}) {
        EXPECT_THROW(json::parse(text), json::exception) << text;
    }
    // Whitespace around a complete value is accepted.
    EXPECT_NO_THROW(json::parse(" {} \n"));
}

} // namespace
