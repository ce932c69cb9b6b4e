// Slot reading: narrowing of a copied slot, and the read index following the write index.
#include "RingWriter.h"
#include "service/RingReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using Vornel::CommandRing;
using Vornel::NarrowSlotText;
using Vornel::RingReader;
using Vornel::SlotBytes;

// Lays each unit out little-endian in two bytes, e.g. U+20AC becomes 0xAC then 0x20, and drops
// units past kRingSlotUnits; the bytes left over stay zero, so a shorter text ends in a NUL.
SlotBytes SlotOf(const std::u16string& units)
{
    SlotBytes slot{};
    for (std::size_t i = 0; i < units.size() && i < Vornel::kRingSlotUnits; ++i) {
        slot[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
        slot[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
    }
    return slot;
}

// The end is a unit whose two bytes are both zero, not a zero low byte alone, as the U+0100 case
// shows.
TEST(NarrowSlotText, KeepsTheLowByteOfEachUnitUpToTheFirstNul)
{
    struct Case {
        std::u16string units;
        std::string text;
    };
    const Case cases[] = {
        {u"play;Jump", "play;Jump"},
        {u"", ""},
        {std::u16string(u"ab\0cd", 5), "ab"},                  // units after the NUL are not looked at
        {u"caf\u00E9", "caf\xE9"},                              // U+00E9 becomes 0xE9
        {u"\u20AC", "\xAC"},                                    // U+20AC keeps only its low byte
        {u"\U0001F600", std::string("\x3D\x00", 2)},           // each half of a surrogate pair: one byte
        {u"\u0100x", std::string("\x00x", 2)},                  // a unit whose low byte is 0 is not the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(NarrowSlotText(SlotOf(c.units)), c.text);
}

TEST(NarrowSlotText, SlotWithoutNulIsCutAtItsEnd)
{
    const std::u16string full(Vornel::kRingSlotUnits, u'z');
    // With no NUL, the whole slot of kRingSlotUnits units comes back, which is the 260 expected
    // here.
    EXPECT_EQ(NarrowSlotText(SlotOf(full)), std::string(260, 'z'));
}

class RingReaderTest : public ::testing::Test {
protected:
    // Collects the texts ReadNew hands to its callback, in delivery order.
    std::vector<std::string> ReadNew(RingReader& reader)
    {
        std::vector<std::string> texts;
        reader.ReadNew([&](std::string text) { texts.push_back(std::move(text)); });
        return texts;
    }

    // A fresh ring per test, value-initialised by make_unique.
    std::unique_ptr<CommandRing> ring_ = std::make_unique<CommandRing>();
};

TEST_F(RingReaderTest, ReadsEveryNewSlotInOrderAndNothingTwice)
{
    RingReader reader(*ring_);
    // A reader taken on a fresh ring starts at the write index, so nothing counts as new yet.
    EXPECT_TRUE(ReadNew(reader).empty());
    RingProducer::Push(*ring_, u"play;A");
    RingProducer::Push(*ring_, u"play;B");
    RingProducer::Push(*ring_, u"stop;A");
    EXPECT_EQ(ReadNew(reader), (std::vector<std::string>{"play;A", "play;B", "stop;A"}));
    EXPECT_TRUE(ReadNew(reader).empty()) << "a second wake-up for slots already read reads nothing";
}

TEST_F(RingReaderTest, StartsAtTheWriteIndexAndWrapsFrom49To0)
{
    // Trace: the reader starts at 48, and the three pushes fill slots 48, 49 and 0 and leave the
    // write index at 1. The reader then returns them in that order and ends at 1.
    RingProducer::SetRawWriteIndex(*ring_, 48);
    RingReader reader(*ring_);
    EXPECT_EQ(reader.ReadIndex(), 48u);
    RingProducer::Push(*ring_, u"play;48");
    RingProducer::Push(*ring_, u"play;49");
    RingProducer::Push(*ring_, u"play;0");
    EXPECT_EQ(Vornel::LoadWriteIndex(*ring_), 1u);
    EXPECT_EQ(ReadNew(reader), (std::vector<std::string>{"play;48", "play;49", "play;0"}));
    EXPECT_EQ(reader.ReadIndex(), 1u);
}

// A producer that writes one more slot for every slot read (here for three laps) is not caught
// up with: one call reads one lap and returns, and the next goes on where it stopped.
TEST_F(RingReaderTest, ReadsAtMostOneLapPerCallAndGoesOnFromThere)
{
    // Trace: the reader starts at 17 and ten pushes put the producer 10 slots ahead. Each text
    // read pushes one more until 160 are written, so each call finds a full lap of 50 slots
    // waiting and stops there. After three calls, 150 have been read, the index is back at 17 and
    // 10 remain.
    RingProducer::SetRawWriteIndex(*ring_, 17);
    RingReader reader(*ring_);
    int written = 0;
    const auto push = [&] {
        const std::string text = "play;" + std::to_string(written++);
        RingProducer::Push(*ring_, std::u16string(text.begin(), text.end()));
    };
    for (int i = 0; i < 10; ++i)
        push();
    std::vector<std::string> texts;
    const auto readAndTopUp = [&](std::string text) {
        texts.push_back(std::move(text));
        if (written < 160)
            push();
    };
    for (int call = 1; call <= 3; ++call) {
        EXPECT_EQ(reader.ReadNew(readAndTopUp), Vornel::kRingSlotCount) << call;
        EXPECT_EQ(texts.size(), call * Vornel::kRingSlotCount);
    }
    EXPECT_EQ(reader.ReadIndex(), 17u) << "three whole laps";
    EXPECT_EQ(ReadNew(reader).size(), 10u) << "what is left, once the producer stops";
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(texts[i], "play;" + std::to_string(i));
}

TEST_F(RingReaderTest, WriteIndexOutOfRangeReadsNothingUntilBackInRange)
{
    RingReader reader(*ring_);
    RingProducer::Push(*ring_, u"play;A");
    // Indices of 50 and above lie outside the ring: each read returns nothing and the read index
    // stays 0. Once the index is 1 again, the slot pushed before is still read.
    for (const std::uint32_t bad : {50u, 51u, 1000u, 0xFFFFFFFFu}) {
        RingProducer::SetRawWriteIndex(*ring_, bad);
        EXPECT_TRUE(ReadNew(reader).empty()) << bad;
        EXPECT_EQ(reader.ReadIndex(), 0u);
    }
    RingProducer::SetRawWriteIndex(*ring_, 1);
    EXPECT_EQ(ReadNew(reader), std::vector<std::string>{"play;A"});
}

TEST_F(RingReaderTest, StartingOnAnIndexOutOfRangeReadsFromSlot0OnceInRange)
{
    // A reader taken on index 77 starts at slot 0 rather than at 77, as the later read of slot 0
    // shows.
    RingProducer::SetRawWriteIndex(*ring_, 77);
    RingReader reader(*ring_);
    EXPECT_TRUE(ReadNew(reader).empty());
    // Slot 0 is written directly, and the write index is moved to 1 by hand afterwards so that the
    // slot counts as new.
    RingProducer::WriteSlot(*ring_, 0, u"load;G", RingProducer::SlotEnd::Nul);
    RingProducer::SetRawWriteIndex(*ring_, 1);
    EXPECT_EQ(ReadNew(reader), std::vector<std::string>{"load;G"});
}

TEST_F(RingReaderTest, FilledSlotIsCutAtItsOwnEndNotRunIntoTheNext)
{
    RingReader reader(*ring_);
    // Fill leaves no NUL in slot 0, so its text must be the full 260 units and must not run on
    // into slot 1's "NEXT".
    RingProducer::Push(*ring_, u"ab", RingProducer::SlotEnd::Fill);
    RingProducer::WriteSlot(*ring_, 1, u"NEXT", RingProducer::SlotEnd::Nul);
    const std::vector<std::string> texts = ReadNew(reader);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].size(), 260u);
    EXPECT_EQ(texts[0].find("NEXT"), std::string::npos);
}

TEST_F(RingReaderTest, LastSlotWithoutNulStopsAtTheEndOfTheRing)
{
    // Slot 49 is the last in memory, so a filled one there must stop at the ring's end rather than
    // read past it.
    RingProducer::SetRawWriteIndex(*ring_, 49);
    RingReader reader(*ring_);
    RingProducer::Push(*ring_, u"q", RingProducer::SlotEnd::Fill);
    const std::vector<std::string> texts = ReadNew(reader);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], std::string(260, 'q'));
}

} // namespace
