/*
 * Writes and reads one tab-separated capture line. FormatCaptureLine emits the time, the device
 * id, the result as HResultText or "throw", and the bytes as upper-case hex pairs.
 * ParseCaptureLine splits a line on tabs and rebuilds the frame field by field, rejecting the
 * whole line on any malformed part. The parser also accepts lower-case hex digits in the bytes, so
 * only the writer fixes their case.
 */
#include "CaptureLine.h"

#include <cstdio>
#include <cstdlib>

namespace MvSim {

namespace {

// Returns -1 for a character that is not a hex digit; each caller then rejects the line.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string HResultText(HRESULT result)
{
    char text[16];
    // The cast to unsigned prints a negative HRESULT as its 32-bit pattern, for example E_FAIL as
    // 0x80004005.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
    return text;
}

std::string FormatCaptureLine(const CapturedFrame& frame)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string line = std::to_string(frame.ms);
    line += '\t';
    line += frame.deviceId;
    line += '\t';
    line += frame.threw ? std::string("throw") : HResultText(frame.result);
    line += '\t';
    // The reserve covers two digits per byte plus the line break.
    line.reserve(line.size() + frame.bytes.size() * 2 + 1);
    for (std::uint8_t b : frame.bytes) {
        line += kDigits[b >> 4];
        line += kDigits[b & 15];
    }
    line += '\n';
    return line;
}

std::optional<CapturedFrame> ParseCaptureLine(const std::string& line)
{
    std::string text = line;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = text.find('\t', start);
        // Empty fields are kept, so "a\t\tb" yields three fields and a trailing tab yields an
        // empty last field.
        fields.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    // An empty bytes field is allowed and gives a frame of zero bytes.
    if (fields.size() != 4 || fields[0].empty() || fields[1].empty() || fields[3].size() % 2 != 0)
        return std::nullopt;

    CapturedFrame frame;
    char* end = nullptr;
    // strtoll is used so that any trailing character rejects the line: "12x" fails. strtoll itself
    // still accepts a leading sign or spaces.
    frame.ms = std::strtoll(fields[0].c_str(), &end, 10);
    if (*end != '\0')
        return std::nullopt;
    frame.deviceId = fields[1];
    if (fields[2] == "throw") {
        frame.threw = true;
    } else {
        // Only "0x" followed by exactly eight digits is accepted; "0X" or a shorter value fails.
        if (fields[2].size() != 10 || fields[2].compare(0, 2, "0x") != 0)
            return std::nullopt;
        std::uint32_t hr = 0;
        for (std::size_t i = 2; i < fields[2].size(); ++i) {
            const int digit = HexDigit(fields[2][i]);
            if (digit < 0)
                return std::nullopt;
            // The value is accumulated unsigned so that 0xFFFFFFFF fits before the cast to
            // HRESULT.
            hr = hr * 16 + static_cast<std::uint32_t>(digit);
        }
        frame.result = static_cast<HRESULT>(hr);
    }
    for (std::size_t i = 0; i < fields[3].size(); i += 2) {
        const int hi = HexDigit(fields[3][i]);
        const int lo = HexDigit(fields[3][i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        frame.bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return frame;
}

} // namespace MvSim
