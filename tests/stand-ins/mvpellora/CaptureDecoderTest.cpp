// Capture lines and their decoding back into actuator values, against frames the engine built.
#include "CaptureDecoder.h"
#include "CaptureLine.h"

#include "DescriptionBuilder.h"

#include "engine/materials/HMaterialManager.h"
#include "engine/runtime/BodyTreeManager.h"
#include "engine/runtime/HapticFrame.h"

#include <gtest/gtest.h>

namespace {

using namespace MvSim;
using namespace Pellora::HapticRenderer;
using RuntimeTests::BodyPartJson;
using RuntimeTests::DeviceJson;
using Bytes = std::vector<std::uint8_t>;

TEST(CaptureLine, RoundTripsEveryField)
{
    CapturedFrame frame;
    frame.ms = 1234;
    frame.deviceId = "vest 2";
    frame.result = E_FAIL;
    frame.bytes = {0x3D, 0x7D, 0x00, 0xFF};
    EXPECT_EQ(FormatCaptureLine(frame), "1234\tvest 2\t0x80004005\t3D7D00FF\n");

    frame.threw = true;
    frame.bytes.clear();
    const std::string line = FormatCaptureLine(frame);
    EXPECT_EQ(line, "1234\tvest 2\tthrow\t\n");
    const auto back = ParseCaptureLine(line.substr(0, line.size() - 1) + "\r");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ms, 1234);
    EXPECT_EQ(back->deviceId, "vest 2");
    EXPECT_TRUE(back->threw);
    EXPECT_TRUE(back->bytes.empty());

    const auto hex = ParseCaptureLine("7\ta\t0x00000001\t3d7dff");
    ASSERT_TRUE(hex);
    EXPECT_EQ(hex->result, S_FALSE);
    EXPECT_EQ(hex->bytes, (Bytes{0x3D, 0x7D, 0xFF}));
}

TEST(CaptureLine, RefusesWhatIsNotALine)
{
    for (const char* line : {"", "1\ta\t0x00000000", "1\ta\t0x00000000\t00\textra", "x\ta\t0x00000000\t00",
                             "1\t\t0x00000000\t00", "1\ta\t0x0000\t00", "1\ta\t0x-0000001\t00", "1\ta\tfail\t00",
                             "1\ta\t0x00000000\t0", "1\ta\t0x00000000\tZZ"})
        EXPECT_FALSE(ParseCaptureLine(line)) << line;
}

// A device of one body part whose cell (0, 0) plays the samples of the frame format's worked
// example; the engine builds the frame and the decoder must give the quantised values back.
class EngineFrames {
public:
    DeviceSet OneDevice(const nlohmann::json& part)
    {
        DeviceSet set;
        set.devices.push_back({});
        set.devices.back().id = "dev";
        set.devices.back().description = DeviceJson({part}).dump();
        return set;
    }

    Bytes EngineFrame(const DeviceSet& set, const std::vector<std::int32_t>& ids,
                      const std::vector<double>& transient = {}, const std::vector<double>& amplitudes = {0.5, 1.0},
                      const std::vector<std::pair<int, int>>& cells = {{0, 0}})
    {
        m_trees.AddDevice(set.devices[0].description.c_str());
        for (const auto& [row, column] : cells) {
            Actuator& cell = *m_trees.FindBodyPartActuators(VibrationTree, ids[0])->GetCell(row, column);
            cell.m_temporalStep = 0.03;
            cell.MergeRendered(amplitudes, AmplitudeBuffer);
            cell.MergeRendered({175.0, 300.0}, FrequencyBuffer);
            if (!transient.empty())
                cell.MergeRendered(transient, TransientBuffer);
        }
        return BuildHapticFrame(ids, m_trees);
    }

private:
    HMaterialManager m_registry;
    BodyTreeManager m_trees{m_registry};
};

class DecoderTest : public ::testing::Test, public EngineFrames {};

TEST_F(DecoderTest, WorkedExampleDescribedExactly)
{
    const DeviceSet set = OneDevice(BodyPartJson(212, 1, 1, 1, 2, 1));
    CapturedFrame frame;
    frame.ms = 40;
    frame.deviceId = "dev";
    frame.bytes = EngineFrame(set, {212}, {0.01, 0.8, 250.0, 1.0});
    ASSERT_EQ(frame.bytes, (Bytes{0x3D, 0x7D, 0xFF, 0xFF, 0xF9, 0x19, 0x14}));

    const CaptureDecoder decoder(set);
    EXPECT_EQ(decoder.Describe(frame), "40 ms dev 0x00000000, 7 bytes, frame time 30 ms\n"
                                       "  actuator 0 (part 212, row 0, column 0)\n"
                                       "    band 0 amplitude 0.492 1.000 frequency 174.0 300.0\n"
                                       "    transient amplitude 0.794 frequency 99.2 time 10 ms\n");
    frame.bytes.pop_back();
    EXPECT_EQ(decoder.Describe(frame), "40 ms dev 0x00000000, 6 bytes\n  undecodable: frame ends in a transient at bit 48\n");
    frame.deviceId = "other";
    EXPECT_NE(decoder.Describe(frame).find("no layout"), std::string::npos);
}

TEST_F(DecoderTest, GridOfBandsAndTransientsInFrameOrder)
{
    // Two rows of two cells, two bands of two points, up to two transients; only cell (0, 0)
    // plays, so the others decode as zero with the end-of-transients bit after none.
    const DeviceSet set = OneDevice(BodyPartJson(340, 2, 2, 2, 2, 2));
    const Bytes bytes = EngineFrame(set, {340}, {0.02, 1.0, 100.0, 0.0});
    const CaptureDecoder decoder(set);
    const std::vector<ActuatorLayout>* layout = decoder.Layout("dev");
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->size(), 4u);
    EXPECT_EQ((*layout)[3].row, 1);
    EXPECT_EQ((*layout)[3].column, 1);
    EXPECT_EQ((*layout)[2].bands, 2);
    EXPECT_EQ((*layout)[2].transients, 2);

    std::string error;
    const auto frame = CaptureDecoder::Decode(*layout, bytes, error);
    ASSERT_TRUE(frame) << error;
    const DecodedActuator& first = frame->actuators[0];
    // Samples are interleaved by band: band 0 holds samples 0 and 2.
    EXPECT_EQ(first.amplitudes[0], (std::vector<double>{31 / 63.0, 0.0}));
    EXPECT_EQ(first.amplitudes[1], (std::vector<double>{1.0, 0.0}));
    EXPECT_DOUBLE_EQ(first.frequencies[1][0], 300.0);
    ASSERT_EQ(first.transients.size(), 1u);
    EXPECT_EQ(first.transients[0].timeMs, 20);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(frame->actuators[i].transients.empty());
        EXPECT_EQ(frame->actuators[i].amplitudes[1], (std::vector<double>{0.0, 0.0}));
    }

    Bytes longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(CaptureDecoder::Decode(*layout, longer, error));
    EXPECT_NE(error.find("bytes where the layout takes"), std::string::npos) << error;
}

// What the frames view of the run script shows: a line only for a frame that sounds, with the
// strongest amplitude of each actuator, a transient's too.
TEST(SoundingLine, StrongestAmplitudePerActuatorOfFramesThatSound)
{
    struct Case {
        const char* what;
        std::vector<double> amplitudes; // cell (0, 0) of a 2 x 2 grid, two bands of two points
        std::vector<double> transient;
        HRESULT result;
        const char* line;
        std::vector<std::pair<int, int>> cells = {{0, 0}}; // (row, column) of the cells that play
    };
    const Case cases[] = {
        {"bands", {0.5, 1.0}, {}, S_OK, "90 ms dev 1.00 .x3\n"},
        {"transient strongest", {0.0, 0.25}, {0.02, 0.8, 100.0, 0.0}, S_OK, "90 ms dev 0.79 .x3\n"},
        {"transient alone", {0.0, 0.0}, {0.02, 0.8, 100.0, 0.0}, S_OK, "90 ms dev 0.79 .x3\n"},
        {"silent", {0.0, 0.0}, {}, S_OK, ""},
        {"refused", {0.5, 0.0}, {}, E_FAIL, "90 ms dev 0.49 .x3 (0x80004005)\n"},
        {"runs of one value", {0.5, 1.0}, {}, S_OK, "90 ms dev 1.00x2 . 1.00\n", {{0, 0}, {0, 1}, {1, 1}}},
        {"last alone", {0.5, 1.0}, {}, S_OK, "90 ms dev .x3 1.00\n", {{1, 1}}},
    };
    for (const Case& c : cases) {
        EngineFrames engine;
        const DeviceSet set = engine.OneDevice(BodyPartJson(340, 2, 2, 2, 2, 2));
        CapturedFrame frame;
        frame.ms = 90;
        frame.deviceId = "dev";
        frame.result = c.result;
        frame.bytes = engine.EngineFrame(set, {340}, c.transient, c.amplitudes, c.cells);
        const CaptureDecoder decoder(set);
        EXPECT_EQ(decoder.SoundingLine(frame), c.line) << c.what;

        // Frames that cannot be read have no line: the full decode shows why.
        frame.bytes.push_back(0);
        EXPECT_EQ(decoder.SoundingLine(frame), "") << c.what;
        frame.bytes.pop_back();
        frame.deviceId = "other";
        EXPECT_EQ(decoder.SoundingLine(frame), "") << c.what;
    }
}

} // namespace
