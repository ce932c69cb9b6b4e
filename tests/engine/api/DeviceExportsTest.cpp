// Body parts, output buffers and haptic frames through the exports.
#include "ApiFixture.h"

#include <gmock/gmock.h>

namespace {

using namespace ApiTests;
using RuntimeTests::BodyPartJson;
using ::testing::ElementsAre;

// The tree every body part here goes on, and the two buffer types; type 3 is refused wherever it
// is passed.
constexpr int kVibration = 2;
constexpr int kAmplitude = 0, kFrequency = 1;

// Tests fill a cell's buffer through the reference the engine hands out (callers never do).
void Fill(int bodyPartId, int x, int z, int bufferType, const std::vector<double>& samples)
{
    // ASSERT_NE returns only from Fill, so after a null reference the calling test goes on, with
    // the failure recorded.
    Vossa::Buffer* buffer = GetOutputBufferReferenceAsVector(kVibration, bodyPartId, x, 0, z, bufferType);
    ASSERT_NE(buffer, nullptr);
    *buffer = samples;
}

TEST_F(Engine, BodyPartsArePlacedOnceOnTheirTree)
{
    EXPECT_TRUE(AddBodyPart(kVibration, 212, 3, 1, 2, 100.0, true, true, true, false));
    // The same id on the same tree is refused the second time.
    EXPECT_FALSE(AddBodyPart(kVibration, 212, 3, 1, 2, 100.0, true, true, true, false));
    EXPECT_FALSE(CreateBodyPart(3, 112, 1, 1, 1, 100.0, true, true, true, 0)); // no tree 3
    EXPECT_FALSE(CreateBodyPart(kVibration, 999, 1, 1, 1, 100.0, true, true, true, 0));

    // Two rows (z) of three columns (x); y is not read.
    Vossa::Buffer* cell = GetOutputBufferReferenceAsVector(kVibration, 212, 2, 0, 1, kAmplitude);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(GetOutputBufferReferenceAsVector(kVibration, 212, 2, 7, 1, kAmplitude), cell);
    // An x equal to the column count (3), a z equal to the row count (2), a negative x, buffer
    // type 3 and tree 1 all give null.
    EXPECT_EQ(GetOutputBufferReferenceAsVector(kVibration, 212, 3, 0, 1, kAmplitude), nullptr);
    EXPECT_EQ(GetOutputBufferReferenceAsVector(kVibration, 212, 2, 0, 2, kAmplitude), nullptr);
    EXPECT_EQ(GetOutputBufferReferenceAsVector(kVibration, 212, -1, 0, 0, kAmplitude), nullptr);
    EXPECT_EQ(GetOutputBufferReferenceAsVector(kVibration, 212, 0, 0, 0, 3), nullptr);
    EXPECT_EQ(GetOutputBufferReferenceAsVector(1, 212, 0, 0, 0, kAmplitude), nullptr);

    // Deleting selects existing trees only; the freed node takes a body part again.
    EXPECT_FALSE(DeleteBodyPart(1, 212));
    EXPECT_TRUE(DeleteBodyPart(3, 212));
    // The deleted part's cells are gone, and the same id can then be added again with different
    // sizes.
    EXPECT_EQ(GetOutputBufferReferenceAsVector(kVibration, 212, 0, 0, 0, kAmplitude), nullptr);
    EXPECT_TRUE(AddBodyPart(kVibration, 212, 1, 1, 1, 100.0, true, true, true, true));
}

TEST_F(Engine, ClearingKeepsEventRenderBuffersUnlessForced)
{
    ASSERT_TRUE(AddBodyPart(kVibration, 212, 1, 1, 1, 100.0, true, true, true, /*streamed*/ false));
    ASSERT_TRUE(AddBodyPart(kVibration, 112, 1, 1, 1, 100.0, true, true, true, /*streamed*/ true));
    Fill(212, 0, 0, kAmplitude, {0.5, 0.25});
    Fill(112, 0, 0, kAmplitude, {0.5, 0.25});
    // Without force, only the streamed part (112) is emptied; the 212 buffer keeps both samples
    // until the forced clear.
    ClearOutputBuffers(false);
    EXPECT_EQ(GetOutputBufferSize(kVibration, 212, 0, 0, 0, kAmplitude), 2);
    EXPECT_EQ(GetOutputBufferSize(kVibration, 112, 0, 0, 0, kAmplitude), 0);
    ClearOutputBuffers(true);
    EXPECT_EQ(GetOutputBufferSize(kVibration, 212, 0, 0, 0, kAmplitude), 0);
}

TEST_F(Engine, OutputBuffersAreCopiedUpToTheCallersCount)
{
    ASSERT_TRUE(AddBodyPart(kVibration, 212, 1, 1, 1, 100.0, true, true, true, false));
    const std::vector<double> samples{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    Fill(212, 0, 0, kAmplitude, samples);
    EXPECT_EQ(GetOutputBufferSize(kVibration, 212, 0, 0, 0, kAmplitude), 10);
    EXPECT_EQ(GetOutputBufferSize(kVibration, 212, 0, 0, 0, 3), 0);
    EXPECT_EQ(GetOutputBufferSize(kVibration, 340, 0, 0, 0, kAmplitude), 0);

    struct Case {
        int maxCount, bufferType, copied;
    };
    // Each case gives the count asked for, the buffer type and the number of samples expected. A
    // count of 20 is capped by the 10 samples held, and a zero count, a negative count or a bad
    // type copies nothing. Here y is 5 and the call still reads the filled cell.
    for (const Case& c : {Case{4, kAmplitude, 4}, Case{20, kAmplitude, 10}, Case{4, 3, 0}, Case{0, kAmplitude, 0},
                          Case{-5, kAmplitude, 0}}) {
        std::vector<double> out(20, -1.0);
        GetOutputBuffer(out.data(), c.maxCount, kVibration, 212, 0, 5, 0, c.bufferType);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(out[i], i < c.copied ? samples[i] : -1.0) << "maxCount " << c.maxCount << " at " << i;
    }
    // This passes only if the export returns without writing anything for a null destination.
    GetOutputBuffer(nullptr, 10, kVibration, 212, 0, 0, 0, kAmplitude); // nothing to write into
}

TEST_F(Engine, StartingTimesTellMissingCellsApart)
{
    ASSERT_TRUE(AddBodyPart(kVibration, 212, 3, 1, 2, 100.0, true, true, true, false));
    // Here -1 means nothing rendered, an unknown part or an unknown tree; -2 marks only a cell
    // outside a known part's grid.
    EXPECT_EQ(GetVectorStartingTime(kVibration, 212, 0, 0, 0), -1); // nothing rendered yet
    EXPECT_EQ(GetVectorStartingTime(kVibration, 212, 0, 0, 2), -2); // z equals the row count
    EXPECT_EQ(GetVectorStartingTime(kVibration, 212, 3, 0, 0), -2);
    EXPECT_EQ(GetVectorStartingTime(kVibration, 340, 0, 0, 0), -1);
    EXPECT_EQ(GetVectorStartingTime(0, 212, 0, 0, 0), -1);
}

TEST_F(Engine, DevicesAreSizedFramedAndDescribed)
{
    // A null or unparsable text adds nothing. The count returned is of parts added, so 999
    // alongside 212 gives 1.
    EXPECT_EQ(AddDevice(nullptr), 0);
    EXPECT_EQ(AddDevice("not a description"), 0);
    EXPECT_EQ(AddDevice(DeviceText({BodyPartJson(212, 1, 1, 1, 2, 1), BodyPartJson(999, 1, 1)}).c_str()), 1);

    const int held = 212, ids[] = {212, 999};
    EXPECT_EQ(GetFrameSize(&held, 1), 7); // 7 + (2 x 13 + 1) + 21 bits
    EXPECT_EQ(GetFrameSize(ids, 2), 7);
    // An empty, negative, null or wholly unknown id list still sizes one byte.
    EXPECT_EQ(GetFrameSize(ids, 0), 1);
    EXPECT_EQ(GetFrameSize(ids + 1, 1), 1);
    EXPECT_EQ(GetFrameSize(ids, -3), 1);
    EXPECT_EQ(GetFrameSize(nullptr, 4), 1);

    Fill(212, 0, 0, kAmplitude, {0.5, 1.0});
    Fill(212, 0, 0, kFrequency, {175.0, 300.0});
    // Frame time 0 (no rendering set it), band flag, (31, 63), (63, 127), end of transients.
    EXPECT_EQ(Frame({212, 999}), (Bytes{0x01, 0x7D, 0xFF, 0xFF, 0xC0}));

    // GetFrameSize answered 7, but only 5 bytes were written above, and Frame trims the rest.
    // Every call below fails with -1 and must leave the 0xAA filler untouched.
    Bytes out(8, 0xAA);
    for (int count : {0, -1})
        EXPECT_EQ(GetPelloraHapticFrame(ids, count, out.data()), -1);
    EXPECT_EQ(GetPelloraHapticFrame(ids + 1, 1, out.data()), -1);
    EXPECT_EQ(GetPelloraHapticFrame(nullptr, 2, out.data()), -1);
    EXPECT_EQ(out, Bytes(8, 0xAA));
    EXPECT_EQ(GetPelloraHapticFrame(ids, 2, nullptr), -1);

    std::vector<int> data(8, -7);
    // Only the held part 212 is described, in five ints, and the rest of the buffer stays -7.
    EXPECT_EQ(GetPelloraFrameDecodingData(2, ids, data.data()), 0);
    EXPECT_THAT(data, ElementsAre(212, 1, 1, 2, 1, -7, -7, -7));
    std::vector<int> untouched(4, -7);
    // A negative count or null ids return 0 with nothing written; only a null output gives -1.
    EXPECT_EQ(GetPelloraFrameDecodingData(-2, ids, untouched.data()), 0);
    EXPECT_EQ(GetPelloraFrameDecodingData(2, nullptr, untouched.data()), 0);
    EXPECT_EQ(untouched, std::vector<int>(4, -7));
    EXPECT_EQ(GetPelloraFrameDecodingData(2, ids, nullptr), -1);
}

// A description inside every int limit whose one body part would render 150 million bands a
// frame (gigabytes of samples, starving every other device) ends the addition there.
TEST_F(Engine, PartsThatWouldRenderGigabytesAFrameAreRefused)
{
    const std::string device = DeviceText(
        {BodyPartJson(212, 1, 1, 1, 2, 1), BodyPartJson(112, 1, 1, 150000000, 1, 1), BodyPartJson(340, 1, 1)});
    // Adding stops at the oversized part: 212 is kept, while 112 and the 340 after it are not,
    // hence 1.
    EXPECT_EQ(AddDevice(device.c_str()), 1);
    const int ids[] = {212, 112, 340};
    EXPECT_EQ(GetFrameSize(ids, 3), 7); // the first part alone
    // One byte, the same as for ids that are not held.
    EXPECT_EQ(GetFrameSize(ids + 1, 2), 1);
}

} // namespace
