#pragma once
// Shared aids of the export tests: a fresh engine per test and a reader for haptic frames.
#include "engine/api/Vossa.h"
#include "tests/engine/runtime/DescriptionBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ApiTests {

using Bytes = std::vector<std::uint8_t>;
using Ids = std::vector<int>;

// Every test starts on a freshly initialised engine and leaves none behind.
class Engine : public ::testing::Test {
protected:
    void SetUp() override
    {
        Quit();
        ASSERT_TRUE(Init());
    }
    void TearDown() override { Quit(); }
};

// A device description text with the given body parts (see RuntimeTests::BodyPartJson).
inline std::string DeviceText(const std::vector<RuntimeTests::json>& parts)
{
    return RuntimeTests::DeviceJson(parts).dump();
}

// A material document of the materials' fixtures.
inline std::string MaterialText(const std::string& file)
{
    std::ifstream in(std::string(VORNEL_MATERIAL_FIXTURES) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads fields most significant bit first, as the frame writes them.
class BitReader {
public:
    explicit BitReader(const Bytes& bytes) : m_bytes(bytes) {}
    int Read(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i, ++m_position) {
            const std::size_t byte = static_cast<std::size_t>(m_position / 8);
            const int bit = byte < m_bytes.size() ? (m_bytes[byte] >> (7 - m_position % 8)) & 1 : 0;
            value = (value << 1) | bit;
        }
        return value;
    }
    int Position() const { return m_position; }

private:
    const Bytes& m_bytes;
    int m_position = 0;
};

// The frame of the ids, sized as a provider sizes it; empty when the export reports -1.
inline Bytes Frame(const Ids& ids)
{
    const int size = GetFrameSize(ids.data(), static_cast<int>(ids.size()));
    if (size < 0)
        return {};
    Bytes out(static_cast<std::size_t>(size), 0);
    const int written = GetPelloraHapticFrame(ids.data(), static_cast<int>(ids.size()), out.data());
    out.resize(written < 0 ? 0 : static_cast<std::size_t>(written));
    return out;
}

} // namespace ApiTests
