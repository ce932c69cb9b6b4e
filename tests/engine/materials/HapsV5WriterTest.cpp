// Writing version-5 documents: the example document comes back character for character, fixed
// values, what is left out, and the stiffness form (also for first notes it cannot express).
#include "engine/materials/HapsDocument.h"
#include "engine/materials/HapsV5Writer.h"

#include "HapsTestSupport.h"
#include "ModelBuilders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Pellora::HapticRenderer;
using namespace HapsTestSupport;
using ModelBuilders::Burst;
using ModelBuilders::Effect;
using ModelBuilders::Keys;
using ModelBuilders::Of;
using ModelBuilders::With;
using nlohmann::json;

// The text written for a perception that is absent or has nothing to write: default header values
// and no melodies.
const std::string kAbsent =
    R"({"m_gain":1.0,"m_loop":0,"m_maximum":1.0,"m_melodies":[],"m_signalEvaluationMethod":3})";

// Reading the fixture and writing it again must reproduce it byte for byte, so key order and
// number formatting must match the fixture.
TEST(HapsV5Writer, ExampleDocumentRoundTrip)
{
    const std::string text = ExampleDocument();
    ASSERT_EQ(text.size(), 1014u);
    HMaterial m;
    ASSERT_EQ(LoadHapsContent(text, m), 0);
    EXPECT_EQ(SerializeHapsV5(m), text);
}

TEST(HapsV5Writer, HeaderAndEmptyMaterial)
{
    HMaterial m;
    // The version is written as "5" whatever the material holds, as the expected text shows.
    m.m_version = "6";
    m.m_description = "Gl\xc3\xa4tte";
    m.m_gain = 2.0;
    m.m_HDFlag = true;
    m.m_time_unit = 3;
    m.m_length_unit = 2;
    m.m_vibration.emplace(); // no melody: written as absent
    // Keys come out in alphabetical order, and all three perceptions are written even when absent.
    EXPECT_EQ(SerializeHapsV5(m),
              R"({"m_HDFlag":1,"m_description":"Gl)" "\xc3\xa4" R"(tte","m_gain":2.0,)"
              R"("m_length_unit":2,"m_stiffness":)" + kAbsent + R"(,"m_texture":)" + kAbsent +
                  R"(,"m_time_unit":3,"m_version":"5","m_vibration":)" + kAbsent + "}");

    // Bytes that are not UTF-8 do not make the writer throw.
    m.m_description = "\xff";
    EXPECT_NO_THROW(SerializeHapsV5(m));
}

TEST(HapsV5Writer, TransientTrackAndParametricNotes)
{
    HMaterial m;
    Note degressive = Burst(0.5, 0.7, TransientDegressive);
    // The length 0.05 and priority 3 are written as 0.022 and 0 regardless, and the type as 0.
    degressive.m_length = 0.05;
    degressive.m_priority = 3;
    Note bare(1.0, 1.0, nullptr, 1);
    // A note without effect is dropped from melody 0, which keeps only transients.
    bare.m_hapticEffect.reset();
    // A periodic amplitude is not written: the first parametric note keeps only its frequency
    // curve, the second comes out with no effect, and the transient after them is dropped.
    auto periodicAmp = std::make_shared<PeriodicSignal>(10.0, 1.0);
    auto freq = Keys({{0.0, 80.0}});
    // Only the non-zero in-slope appears in the written keyframe, and the strategy is written as
    // 0.
    freq->m_keyframes[0].m_inSlope = 0.5;
    freq->m_extrapolationStrategy = InterpolationCubic;
    Perception p = With({Of({degressive, bare}),
                         Of({Note(0.0, 2.0, Effect(periodicAmp, freq), 4),
                             Note(2.0, 1.0, Effect(periodicAmp, nullptr), 1), Burst(3.0, 1.0)},
                            0.5)});
    p.m_melodies[1].m_mute = true;
    p.m_maximum = 0.8;
    // Written as 0, as the check below shows.
    p.m_signalEvaluationMethod = ClipNegatives;
    p.m_loop = true;
    m.m_vibration = p;
    m.m_texture = p;

    const json doc = json::parse(SerializeHapsV5(m));
    const json& v = doc["m_vibration"];
    EXPECT_EQ(v["m_loop"], 1);
    // dump shows the shortest form of the double, "0.8".
    EXPECT_EQ(v["m_maximum"].dump(), "0.8");
    EXPECT_EQ(v["m_signalEvaluationMethod"], 0);
    // Melody 0 of a vibration: transients only, with fixed length, priority and type.
    EXPECT_EQ(v["m_melodies"][0].dump(),
              R"({"m_gain":1.0,"m_mute":0,"m_notes":[{"m_gain":0.7,"m_hapticEffect":{"m_type":0},)"
              R"("m_length":0.022,"m_priority":0,"m_startingPoint":0.5}]})");
    // Other melodies: parametric notes only, keyframed curves only, priority fixed at 1.
    EXPECT_EQ(v["m_melodies"][1].dump(),
              R"({"m_gain":0.5,"m_mute":1,"m_notes":[{"m_gain":1.0,"m_hapticEffect":)"
              R"({"m_frequencyModulation":{"m_extrapolationStrategy":0,"m_keyframes":)"
              R"([{"m_inSlope":0.5,"m_time":0.0,"m_value":80.0}]}},"m_length":2.0,)"
              R"("m_priority":1,"m_startingPoint":0.0},{"m_gain":1.0,"m_length":1.0,)"
              R"("m_priority":1,"m_startingPoint":2.0}]})");
    // Texture: every melody is a parametric track, melody 0 included.
    EXPECT_EQ(doc["m_texture"]["m_melodies"][0]["m_notes"], json::array());
    // The texture's melody 1 is written exactly like the vibration's; its melody 0 has no notes
    // because the transient and the bare note are dropped.
    EXPECT_EQ(doc["m_texture"]["m_melodies"][1], v["m_melodies"][1]);

    // Read back: the transient becomes Simple, the texture gains an empty melody in front.
    HMaterial back;
    ASSERT_EQ(LoadHapsContent(SerializeHapsV5(m), back), 0);
    const auto* t = dynamic_cast<const Transient*>(
        back.m_vibration->m_melodies[0].m_notes.at(0).m_hapticEffect.get());
    ASSERT_NE(t, nullptr);
    // The degressive transient is written with type 0, which reads back as TransientSimple.
    EXPECT_EQ(t->m_type, TransientSimple);
    // The texture was written with two melodies and the reader puts an empty melody 0 in front,
    // giving 3.
    EXPECT_EQ(back.m_texture->m_melodies.size(), 3u);
}

TEST(HapsV5Writer, StiffnessForms)
{
    // The only stiffness form with content: melody 0's first note, with start 0, length 1 and gain
    // 1 written as integers and priority 1, replacing the note's own 0.2, 3 and 5.
    const std::string keyed =
        R"({"m_gain":0.5,"m_loop":0,"m_maximum":1.0,"m_melodies":[{"m_gain":1.0,"m_mute":0,)"
        R"("m_notes":[{"m_gain":1,"m_hapticEffect":{"m_amplitudeModulation":)"
        R"({"m_extrapolationStrategy":1,"m_keyframes":[{"m_time":0.0,"m_value":0.25},)"
        R"({"m_time":0.5,"m_value":1.0}]}},"m_length":1,"m_priority":1,"m_startingPoint":0}]}],)"
        R"("m_signalEvaluationMethod":3})";
    const auto curve = Keys({{0.0, 0.25}, {0.5, 1.0}});
    const auto periodic = std::make_shared<PeriodicSignal>(1.0, 1.0);
    Note bare(0.0, 1.0, nullptr, 1);
    bare.m_hapticEffect.reset();

    struct Case {
        const char* what;
        std::optional<Perception> stiffness;
        std::string expected;
    };
    // Every case but the keyed one yields kAbsent, since its first melody's first note is not a
    // parametric note with a keyframed amplitude.
    const Case cases[] = {
        {"absent", std::nullopt, kAbsent},
        {"no melody", Perception(), kAbsent},
        {"empty melody 0, notes later", With({Melody(), Of({Note(0, 1, Effect(curve, nullptr), 1)})}),
         kAbsent},
        {"keyed envelope; gain, other notes and melodies dropped",
         With({Of({Note(0.2, 3, Effect(curve, nullptr), 5), Burst(4, 1)}, 0.3), Of({Burst(0, 1)})}),
         keyed},
        {"first note a transient", With({Of({Burst(0, 1), Note(1, 1, Effect(curve, nullptr), 1)})}),
         kAbsent},
        {"first note without effect", With({Of({bare})}), kAbsent},
        {"periodic envelope", With({Of({Note(0, 1, Effect(periodic, curve), 1)})}), kAbsent},
        {"no envelope", With({Of({Note(0, 1, Effect(nullptr, curve), 1)})}), kAbsent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HMaterial m;
        m.m_stiffness = c.stiffness;
        // Only the keyed case sets a gain, because only its expected text carries 0.5; kAbsent
        // expects the default 1.0.
        if (m.m_stiffness && c.expected == keyed)
            m.m_stiffness->m_gain = 0.5;
        // WriteMaterialV5 returns JSON, so only the stiffness member is dumped and compared.
        EXPECT_EQ(WriteMaterialV5(m)["m_stiffness"].dump(), c.expected);
    }
}

} // namespace
