// The haptic frame bit stream, its size and decoding data, built from buffers filled by hand.
#include "DescriptionBuilder.h"

#include "engine/materials/HMaterialManager.h"
#include "engine/runtime/BodyTreeManager.h"
#include "engine/runtime/HapticFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace Pellora::HapticRenderer;
using namespace RuntimeTests;
using Bytes = std::vector<std::uint8_t>;
using Ids = std::vector<std::int32_t>;

// Quiet NaN and positive infinity are the non-finite inputs fed to the field encoders and to the
// random rounds below.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Looks the part up in the vibration tree only and dereferences both lookups, so the part and the
// cell at row, column must already exist.
Actuator& Cell(BodyTreeManager& m, int id, int row = 0, int column = 0)
{
    return *m.FindBodyPartActuators(VibrationTree, id)->GetCell(row, column);
}

// The worked example: one actuator, B = 1, P = 2, T = 1, range 50..300 Hz.
void FillExample(Actuator& a)
{
    // TimeCode(0.03) is 30, which the frame writes as the 7-bit frame time 0011110.
    a.m_temporalStep = 0.03;
    // These give codes 31 and 63: 0.5 x 63 = 31.5 truncates to 31, and 1.0 reaches the top code.
    a.MergeRendered({0.5, 1.0}, AmplitudeBuffer);
    // In 50..300 Hz, (175 - 50) / 250 x 127 = 63.5 gives 63, and 300 gives 127.
    a.MergeRendered({175.0, 300.0}, FrequencyBuffer);
}

// Returns the bits written before padding to whole bytes, so lengths that are not multiples of 8
// can be checked.
std::int64_t FrameBitsOf(const BodyTreeManager& m, const Ids& ids)
{
    HapticFrame frame;
    BuildHapticFrame(ids.data(), ids.size(), m, frame);
    return frame.BitLength();
}

TEST(HapticFrame, WorkedExample)
{
    HMaterialManager registry;
    BodyTreeManager m(registry);
    m.AddDevice(DeviceJson({BodyPartJson(212, 1, 1, 1, 2, 1)}).dump().c_str());
    FillExample(Cell(m, 212));
    // Frame time 0011110, band flag 1, notes 011111 0111111 and 111111 1111111, then a 0 end bit
    // make 35 bits, padded with five zeros.
    EXPECT_EQ(BuildHapticFrame(Ids{212}, m), (Bytes{0x3D, 0x7D, 0xFF, 0xFF, 0xC0}));
    EXPECT_EQ(FrameBitsOf(m, {212}), 35);

    // With T = 1, one complete four-value record takes the transient slot. Its 21-bit field
    // replaces the end bit: 7 + 27 + 21 = 55 bits in 7 bytes.
    Cell(m, 212).MergeRendered({0.01, 0.8, 250.0, 1.0}, TransientBuffer);
    EXPECT_EQ(BuildHapticFrame(Ids{212}, m), (Bytes{0x3D, 0x7D, 0xFF, 0xFF, 0xF9, 0x19, 0x14}));
    // The size comes from the description. Each band counts 1 + 13 bits per point and each
    // transient 21 bits: 55 bits, rounded up to 7 bytes.
    EXPECT_EQ(m.GetFrameSize(Ids{212}), 7);

    // Ids the vibration tree does not hold change nothing; an id given twice counts twice.
    EXPECT_EQ(BuildHapticFrame(Ids{999, 212, 340}, m), BuildHapticFrame(Ids{212}, m));
    // When no id is known, nothing is written, not even the frame time.
    EXPECT_TRUE(BuildHapticFrame(Ids{999, 340}, m).empty());
    EXPECT_TRUE(BuildHapticFrame(Ids{}, m).empty());
    // Each copy adds 48 bits: the band flag, two 13-bit notes and the 21-bit transient.
    EXPECT_EQ(FrameBitsOf(m, {212, 212}), 7 + 2 * 48);
    EXPECT_EQ(m.GetFrameSize(Ids{212, 212}), 13);
    // 103 bits round up to 13 bytes, exactly the reserved size.
    EXPECT_EQ(BuildHapticFrame(Ids{212, 212}, m).size(), 13u);

    // A step that is not finite leaves the frame time to the other cells.
    m.AddDevice(DeviceJson({BodyPartJson(112, 1, 1, 1, 2, 1)}).dump().c_str());
    Cell(m, 112).m_temporalStep = kInf;
    // The first byte is still 212's time code 30 followed by its band flag, so 112's infinite step
    // does not set the frame time.
    EXPECT_EQ(BuildHapticFrame(Ids{212, 112}, m).front(), 0x3D);

    // The texture tree's cells are never sent.
    Ids ids{212};
    std::vector<std::int32_t> data;
    // Appends the id, the cell count, then bands, points and transients for each cell.
    AppendFrameDecodingData(ids.data(), ids.size(), m, data);
    EXPECT_EQ(data, (std::vector<std::int32_t>{212, 1, 1, 2, 1}));
}

TEST(HapticFrame, FieldCodes)
{
    struct Amp { double v; int code; };
    // Amplitudes map to 0..63 by truncating v x 63 and clamping; every non-finite value, +inf
    // included, gives 0.
    for (const Amp& c : {Amp{1.5, 63}, Amp{-0.2, 0}, Amp{0.999, 62}, Amp{1.0, 63}, Amp{0.5, 31}, Amp{kNaN, 0},
                         Amp{kInf, 0}, Amp{-kInf, 0}})
        EXPECT_EQ(HapticFrame::AmplitudeCode(c.v), c.code) << c.v;

    struct Freq { double v, lo, hi; int code; };
    // Frequencies map to (v - lo) / (hi - lo) x 127, truncated into 0..127. An empty or inverted
    // range gives 0, and 100 over the whole int range is about 63.5, so 63.
    for (const Freq& c : {Freq{175, 50, 300, 63}, Freq{300, 50, 300, 127}, Freq{100, 50, 300, 25}, Freq{10, 50, 300, 0},
                          Freq{1e9, 50, 300, 127}, Freq{0, 50, 300, 0}, Freq{80, 80, 80, 0}, Freq{150, 300, 50, 0},
                          Freq{kNaN, 50, 300, 0}, Freq{kInf, 50, 300, 0}, Freq{175, 0, 0, 0},
                          Freq{100, -2147483648.0, 2147483647.0, 63}})
        EXPECT_EQ(HapticFrame::FrequencyCode(c.v, c.lo, c.hi), c.code) << c.v << " " << c.lo << " " << c.hi;

    struct Time { double s; int code; };
    // Times are milliseconds rounded to nearest and clamped to 127: 0.0125 s gives 13, 0.0004 s
    // gives 0, 0.0005 s gives 1, and 0.2 s gives 127.
    for (const Time& c : {Time{0.2, 127}, Time{0.0125, 13}, Time{0.03, 30}, Time{0.0, 0}, Time{-1.0, 0}, Time{kNaN, 0},
                          Time{kInf, 0}, Time{0.0004, 0}, Time{0.0005, 1}})
        EXPECT_EQ(HapticFrame::TimeCode(c.s), c.code) << c.s;
}

TEST(HapticFrame, TransientFields)
{
    // No points: each actuator is its band flag and its transient fields.
    struct Case { int transients, records; std::int64_t bits; };
    // Each case is a transients count T, a number of complete records, and the bits expected after
    // the frame time. With T = 0 only the band flag remains.
    const Case cases[] = {{3, 2, 1 + 21 + 1}, {1, 2, 1 + 21}, {0, 2, 1}, {2, 0, 1 + 1}, {0, 0, 1}};
    for (const Case& c : cases) {
        HMaterialManager registry;
        BodyTreeManager m(registry);
        m.AddDevice(DeviceJson({BodyPartJson(212, 1, 1, 1, 0, c.transients)}).dump().c_str());
        for (int r = 0; r < c.records; ++r)
            Cell(m, 212).MergeRendered({0.001 * r, 0.5, 100, 0}, TransientBuffer);
        Cell(m, 212).GetBuffer(TransientBuffer).push_back(9.0); // an incomplete record is not sent
        EXPECT_EQ(FrameBitsOf(m, {212}), 7 + c.bits) << c.transients << " " << c.records;
    }

    // An actuator without a points count writes its band flags only, and decodes with P = 0.
    HMaterialManager registry;
    BodyTreeManager m(registry);
    ASSERT_TRUE(m.CreateBodyPart(VibrationTree, 212, 2, 1, 1, 8000.0, true, true, true, SampleRateStream));
    Cell(m, 212).MergeRendered({0.5, 0.5, 0.5}, AmplitudeBuffer);
    Cell(m, 212, 0, 1).MergeRendered({0.002, 0.9, 100, 0}, TransientBuffer);
    // Explicit cells: one band flag, then the single transient they can carry (no end bit) or
    // the end bit; frequency code 0 throughout.
    EXPECT_EQ(FrameBitsOf(m, {212}), 7 + (1 + 1) + (1 + 21));
    // This is the ceiling of 51 bits over 8, so seven bytes are reserved.
    EXPECT_EQ(m.GetFrameSize(Ids{212}), (7 + 2 * 22 + 7) / 8);
    // 0000000 | 1 0 | 1 1 111000 0000000 0000010
    EXPECT_EQ(BuildHapticFrame(Ids{212}, m), (Bytes{0x01, 0x7C, 0x00, 0x04}));
    Ids ids{212};
    std::vector<std::int32_t> data;
    AppendFrameDecodingData(ids.data(), ids.size(), m, data);
    // Two cells, each with B = 1, P = 0 and T = 1.
    EXPECT_EQ(data, (std::vector<std::int32_t>{212, 2, 1, 0, 1, 1, 0, 1}));
}

TEST(HapticFrame, SizeReservesMoreThanTheLargestFrame)
{
    HMaterialManager registry;
    BodyTreeManager m(registry);
    m.AddDevice(DeviceJson({BodyPartJson(212, 1, 1, 2, 3, 2)}).dump().c_str());
    // The size is reserved from the description alone, here before any buffer is filled.
    EXPECT_EQ(m.GetFrameSize(Ids{212}), 17); // 7 + 80 + 42 = 129 bits
    Cell(m, 212).MergeRendered(std::vector<double>(6, 1.0), AmplitudeBuffer);
    Cell(m, 212).MergeRendered({0.0, 1.0, 1, 1, 0.01, 1.0, 1, 1}, TransientBuffer);
    // The frame is 109 bits, which 14 bytes hold, under the 17 reserved.
    EXPECT_EQ(FrameBitsOf(m, {212}), 109);
    EXPECT_EQ(BuildHapticFrame(Ids{212}, m).size(), 14u);

    // Two actuators of P = 4: 7 + 2 x (53 + 21) = 155 bits.
    m.AddDevice(DeviceJson({BodyPartJson(340, 1, 2, 1, 4, 1)}).dump().c_str());
    EXPECT_EQ(m.GetFrameSize(Ids{340}), 20);
    Ids ids{340, 999, 212};
    std::vector<std::int32_t> data;
    AppendFrameDecodingData(ids.data(), ids.size(), m, data);
    // Entries follow the order of the ids, and the unknown 999 adds nothing.
    EXPECT_EQ(data, (std::vector<std::int32_t>{340, 2, 1, 4, 1, 1, 4, 1, 212, 1, 2, 3, 2}));
}

TEST(HapticFrame, BandsAreInterleavedInTheBuffers)
{
    HMaterialManager registry;
    BodyTreeManager m(registry);
    m.AddDevice(DeviceJson({BodyPartJson(212, 1, 1, 2, 2, 0)}).dump().c_str());
    // Sample k of band b is element k x 2 + b: band 0 gets 1.0 then 0, band 1 gets 0 then 1.0.
    Cell(m, 212).MergeRendered({1.0, 0.0, 0.0, 1.0}, AmplitudeBuffer);
    const Bytes frame = BuildHapticFrame(Ids{212}, m);
    std::string bits;
    // Each byte is expanded most significant bit first, the order in which the writer fills it.
    for (std::uint8_t b : frame)
        for (int i = 7; i >= 0; --i)
            bits += ((b >> i) & 1) ? '1' : '0';
    // frame time, then band 0: flag, (63, 0), (0, 0); band 1: flag, (0, 0), (63, 0)
    EXPECT_EQ(bits.substr(0, 7 + 27 + 27), std::string("0000000") + "1" + "111111" + "0000000" + "000000" + "0000000"
                                                + "1" + "000000" + "0000000" + "111111" + "0000000");
}

TEST(HapticFrame, BitWriterAndDebugAids)
{
    HapticFrame f;
    EXPECT_EQ(f.BitLength(), 0);
    // 0x1E in 7 bits is 0011110, and 0x5 in 3 bits is 101, each written most significant bit
    // first.
    f.WriteBits(0x1E, 7);
    f.WriteBits(0x5, 3);
    EXPECT_EQ(f.BitLength(), 10);
    f.WriteBits(0x3F, 6);
    EXPECT_EQ(f.BitLength(), 16);
    // The bits 0011110 101 111111 regroup as 00111101 01111111.
    EXPECT_EQ(f.GetBytes(), (Bytes{0x3D, 0x7F}));
    f.WriteBit(1);
    // A partial last byte is padded with zeros.
    EXPECT_EQ(f.GetBytes(), (Bytes{0x3D, 0x7F, 0x80}));
    f.PadToFrameLength();
    EXPECT_EQ(f.Bytes().size(), 29u);
    f.Clear();
    EXPECT_TRUE(f.Bytes().empty());
    f.WriteFlag(1);
    f.WriteNoteTriple({0.5, 0.5}, {100, 100}, 50, 300, 0); // too short: one 0 bit
    EXPECT_EQ(f.BitLength(), 2);
    // Four values are refused, and the length stays at 2, as the count after the next call shows.
    EXPECT_FALSE(f.WriteNoteGroups({1, 2, 3, 4}, {1, 2, 3, 4}, 0, 1));
    EXPECT_TRUE(f.WriteNoteGroups({1, 1, 1}, {1, 1, 1}, 0, 1)); // second triple absent: a 0 bit
    EXPECT_EQ(f.BitLength(), 2 + 3 * 13 + 1);
    f.Clear();
    f.WriteTransientPairs({0.5}, {0.01, 0.02});
    EXPECT_EQ(f.BitLength(), 1 + 13 + 1);

    std::string bits = "0011110101";
    int position = 7;
    EXPECT_EQ(ReadBitField(bits, position, 3), "101"); // ends exactly at the last bit
    EXPECT_EQ(position, 10);
    // Past the end, nothing is read and the position is left unchanged.
    EXPECT_EQ(ReadBitField(bits, position, 1), "");
    EXPECT_EQ(position, 10);

    // Decodes the worked example's bytes with the counts that follow the id in its decoding data:
    // one cell, B = 1, P = 2, T = 1.
    const std::string text = DescribeHapticFrame({0x3D, 0x7D, 0xFF, 0xFF, 0xC0}, 1, 1, 2, 1);
    EXPECT_EQ(text, "\nFrame time :0011110\n\nActuator 0 : \nBand 0 :\n- Flag :  1\n"
                    "- Note 0 :\n- - Amplitude : 011111\n- - Frequency :0111111\n"
                    "- Note 1 :\n- - Amplitude : 111111\n- - Frequency :1111111\n"
                    "Transient  0 :\n- Flag :  0\n"
                    "FULL FRAME BINARY : (40 bits)\n 00111101 01111101 11111111 11111111 11000000"
                    "\nFULL FRAME  INTEGER :61 ; 125 ; 255 ; 255 ; 192 ; ");
}

// Whatever the descriptions and buffers, a frame never outgrows the frame size of the same ids.
TEST(HapticFrame, NeverLongerThanItsFrameSize)
{
    // A fixed seed makes each round reproducible, so a failing round number can be replayed.
    std::mt19937 rng(20240613);
    const auto pick = [&](std::vector<double> values) {
        return values[std::uniform_int_distribution<std::size_t>(0, values.size() - 1)(rng)];
    };
    const auto count = [&]() {
        // One time in six, the count comes from out-of-range values, INT_MIN included.
        if (rng() % 6)
            return static_cast<int>(pick({0, 1, 1, 2, 3, 4, 7, 40}));
        return static_cast<int>(pick({-5, -1, 2147483647, -2147483647.0 - 1, 100000}));
    };
    const std::vector<int> leaves = {212, 112, 340, 325, 359, 216, 116, 200, 100, 233, 244, 158, 226, 128};
    int built = 0;
    for (int round = 0; round < 150; ++round) {
        HMaterialManager registry;
        BodyTreeManager m(registry);
        const int devices = std::uniform_int_distribution<int>(1, 4)(rng);
        for (int d = 0; d < devices; ++d) {
            std::vector<json> parts;
            const int n = std::uniform_int_distribution<int>(0, 4)(rng);
            for (int p = 0; p < n; ++p) {
                // The builder gets clamped values, and the raw heights and angles, negative or 300
                // included, are then written back into the JSON.
                const int height = static_cast<int>(pick({0, 1, 1, 2, 3, 3, -1, 300}));
                const int angle = static_cast<int>(pick({0, 1, 2, 2, 4, 4, -2, 300}));
                json part = BodyPartJson(leaves[rng() % leaves.size()], std::max(height, 0) % 5,
                                         std::max(angle, 0) % 5, count(), count(), count(), rng() % 4 ? 1 : 3,
                                         static_cast<int>(pick({0, 1, -1, 2})), rng() % 3 == 0,
                                         static_cast<int>(pick({50, 0, 300, -10})),
                                         static_cast<int>(pick({300, 50, 0, 2147483647})));
                part["Characteristics"]["Resolution"]["Height"] = height;
                part["Characteristics"]["Resolution"]["Angle"] = angle;
                parts.push_back(part);
            }
            m.AddDevice(DeviceJson(parts).dump().c_str());
        }
        // About half the rounds also create a part directly, with counts that may be negative and
        // a rate that may be NaN.
        if (rng() % 2)
            m.CreateBodyPart(VibrationTree, leaves[rng() % leaves.size()], count() % 5, count() % 3, count() % 4,
                             pick({100, 8000, kNaN}), rng() % 2, rng() % 2, rng() % 2, rng() % 3);

        // Fill every vibration cell by hand, lengths and values included absurd ones.
        for (Actuator* a : m.ActuatorsOfCommands(VibrationTree, {{1, 0, 0}})) {
            // Amplitudes and frequencies share one length of 0 to 20. The transient buffer gets 0
            // to 9 values, often leaving an incomplete record.
            const std::size_t len = std::uniform_int_distribution<std::size_t>(0, 20)(rng);
            std::vector<double> amp, freq, tr;
            for (std::size_t i = 0; i < len; ++i) {
                amp.push_back(pick({0.5, 1.5, -1, kNaN, kInf, -kInf, 0.999}));
                freq.push_back(pick({100, 1e12, -5, kNaN, kInf, 175}));
            }
            for (std::size_t i = 0, n = rng() % 10; i < n; ++i)
                tr.push_back(pick({0.01, -0.5, kNaN, kInf, 0.8, 1e9}));
            a->SetBuffer(AmplitudeBuffer, amp);
            a->SetBuffer(FrequencyBuffer, freq);
            a->SetBuffer(TransientBuffer, tr);
            a->m_temporalStep = pick({0.03, kNaN, kInf, -1, 1e300, 0.06});
        }

        for (int q = 0; q < 10; ++q) {
            // Up to five ids, about one in five of them the unknown 999.
            Ids ids;
            for (int i = 0, n = static_cast<int>(rng() % 6); i < n; ++i)
                ids.push_back(rng() % 5 ? leaves[rng() % leaves.size()] : 999);
            const int size = m.GetFrameSize(ids);
            // Even an empty list of ids must reserve at least one byte.
            ASSERT_GE(size, 1);
            const Bytes frame = BuildHapticFrame(ids, m);
            ASSERT_LE(frame.size(), static_cast<std::size_t>(size)) << "round " << round;
            built += !frame.empty();
        }
    }
    // 150 rounds of 10 queries give 1500 frames, of which more than 100 must be non-empty.
    EXPECT_GT(built, 100); // the property was checked on real frames, not only on empty ones
}

} // namespace
