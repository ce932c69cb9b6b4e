// Writing version-6 documents: exact texts for the shapes the writer knows, and round trips
// through the reader that evaluate as the original, with what is lost by design.
#include "engine/materials/HapsV6Reader.h"
#include "engine/materials/HapsV6Writer.h"
#include "engine/materials/Transient.h"

#include "ModelBuilders.h"

#include "HapsTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace Pellora::HapticRenderer;
using namespace ModelBuilders;
using nlohmann::json;

using HapsTestSupport::FixtureText;

HMaterial ReadText(const std::string& text)
{
    HMaterial m;
    EXPECT_EQ(ReadMaterialV6(json::parse(text), m), 0) << text;
    return m;
}

// The written document of a material whose vibration is the perception.
json WrittenVibration(const Perception& vibration)
{
    HMaterial m = ReadText(R"({"version":"6"})");
    m.m_vibration = vibration;
    return json::parse(SerializeHapsV6(m)).at("vibration");
}

// Every query of the three perceptions over a grid that crosses every note of the fixture.
void ExpectSameEvaluation(const HMaterial& a, const HMaterial& b)
{
    for (int type : {Stiffness, Texture, Vibration}) {
        for (int hd : {HDOff, HDOn}) {
            for (double t = -0.05; t < 2.5; t += 0.00037) {
                for (bool transients : {false, true}) {
                    ASSERT_NEAR(a.Evaluate(type, t, 1.0, transients, hd),
                                b.Evaluate(type, t, 1.0, transients, hd), 1e-9)
                        << "type " << type << " hd " << hd << " t " << t;
                    ASSERT_NEAR(a.GetFrequency(type, t, transients, hd),
                                b.GetFrequency(type, t, transients, hd), 1e-9)
                        << "type " << type << " hd " << hd << " t " << t;
                }
            }
        }
        const Perception* pa = a.GetPerception(type);
        const Perception* pb = b.GetPerception(type);
        ASSERT_EQ(pa == nullptr, pb == nullptr);
        if (pa == nullptr)
            continue;
        EXPECT_EQ(pa->m_loop, pb->m_loop);
        EXPECT_NEAR(pa->GetLength(), pb->GetLength(), 1e-12);
        std::vector<double> ra, rb;
        pa->AppendTransients(0.0, 3.0, &ra);
        pb->AppendTransients(0.0, 3.0, &rb);
        ASSERT_EQ(ra.size(), rb.size());
        for (std::size_t i = 0; i < ra.size(); ++i)
            EXPECT_NEAR(ra[i], rb[i], 1e-9);
    }
}

TEST(HapsV6Writer, EmptyMaterialAndPerceptions)
{
    HMaterial m = ReadText(R"({"version":"6"})");
    EXPECT_EQ(SerializeHapsV6(m), R"({"description":"","gain":1.0,"version":"6"})");

    // Header values the document has no key for are not written.
    m.m_description = "d";
    m.m_gain = 2.0;
    m.m_HDFlag = true;
    m.m_length_unit = 3;
    m.m_texture.emplace(); // no melodies: not written
    EXPECT_EQ(SerializeHapsV6(m), R"({"description":"d","gain":2.0,"version":"6"})");

    // Only an empty melody 0: written with empty lists and the fixed frequency range.
    m.m_texture->m_melodies.emplace_back();
    m.m_texture->m_maximum = 5.0;
    m.m_texture->m_signalEvaluationMethod = 0;
    EXPECT_EQ(SerializeHapsV6(m),
              R"({"description":"d","gain":2.0,"texture":{"frequency_range":{"max":1000.0,)"
              R"("min":0.0},"gain":1.0,"loop":false,"melodies":[],"transients":[]},"version":"6"})");

    // Bytes that are not UTF-8 are replaced, never a reason to throw.
    HMaterial odd;
    odd.m_description = "a\xff";
    EXPECT_EQ(SerializeHapsV6(odd), "{\"description\":\"a\xef\xbf\xbd\",\"gain\":1.0,\"version\":\"6\"}");
    EXPECT_EQ(WriteMaterialV6(odd), SerializeHapsV6(odd));
}

TEST(HapsV6Writer, NotesAndCurves)
{
    auto periodic = std::make_shared<PeriodicSignal>(100.0, 0.5, SignalSine);
    periodic->m_phase = 0.25;
    periodic->m_verticalOffset = 0.1;
    auto twoKeys = Keys({{0, 0.2}, {1, 0.8}});
    twoKeys->m_keyframes[1].m_inSlope = 0.5;
    twoKeys->m_keyframes[1].m_outSlope = 0.7; // the out-slope is not written
    auto oddInterpolation = Keys({{0, 1}, {1, 0}});
    oddInterpolation->m_extrapolationStrategy = 5;
    Melody melody = Of({Note(0.0, 1.0, Effect(Keys({{0, 0.8}}), Keys({{0, 150}})), 3),
                        Note(1.0, 1.0, Effect(twoKeys, Keys({{0, 150}, {1, 300}})), 1),
                        Note(2.0, 0.5, Effect(periodic, Keys({{0, 150}, {0.5, 300}})), 1),
                        Note(3.0, 0.5, Effect(oddInterpolation, periodic), 1),
                        Burst(4.0, 1.0),
                        Note(5.0, 0.5, Effect(nullptr, nullptr), 1)},
                       0.5);
    melody.m_notes[0].m_gain = 0.9;
    melody.m_mute = true;
    const json v = WrittenVibration(With({Melody(), melody}));
    const json& written = v.at("melodies").at(0);
    EXPECT_EQ(written.at("mute"), true);
    EXPECT_EQ(written.at("gain"), 0.5);
    const json& notes = written.at("notes");
    ASSERT_EQ(notes.size(), 5u); // the transient is not a melody note

    // One key: a bare number, a pitch in hertz.
    EXPECT_EQ(notes[0].dump(),
              R"({"amplitude":0.8,"length":1.0,"m_gain":0.9,"pitch":150.0,"position":0.0})");
    // Several keys: an object of gain 1; pitch values normalised to the 0..1000 Hz range.
    EXPECT_EQ(notes[1].at("amplitude").dump(),
              R"({"gain":1,"interpolation_function":"Linear","keyframes":[{"position":0.0,)"
              R"("value":0.2},{"position":1.0,"slope":0.5,"value":0.8}]})");
    EXPECT_EQ(notes[1].at("pitch").at("keyframes").dump(),
              R"([{"position":0.0,"value":0.15},{"position":1.0,"value":0.3}])");
    // A periodic amplitude; a periodic pitch has no form and is left out.
    EXPECT_EQ(notes[2].at("amplitude").dump(),
              R"({"amplitude":0.5,"period_length":0.01,"phase":0.25,"vertical_offset":0.1,)"
              R"("waveform":"Sine"})");
    EXPECT_TRUE(notes[2].contains("pitch"));
    EXPECT_FALSE(notes[3].contains("pitch"));
    EXPECT_FALSE(notes[3].at("amplitude").contains("interpolation_function"));
    EXPECT_EQ(notes[4].dump(), R"({"length":0.5,"m_gain":1.0,"position":5.0})");
}

TEST(HapsV6Writer, Transients)
{
    Melody track = Of({Burst(0.0, 0.7), Burst(0.1, 1.0, TransientDegressive), Burst(0.2, 1.0, 9),
                       Burst(0.3, 1.0), Burst(0.4, 1.0), Flat(0.5, 0.2, 1, 100)});
    track.m_notes[0].m_length = 0.004;
    track.m_notes[3].m_length = 0.0;  // an endless pitch: null
    track.m_notes[4].m_length = -1.0; // never below 0 Hz
    const json v = WrittenVibration(With({track}));
    const json& t = v.at("transients");
    ASSERT_EQ(t.size(), 5u); // a parametric note of melody 0 is not written
    EXPECT_EQ(t[0].dump(), R"({"amplitude":0.7,"pitch":0.5,"position":0.0,"type":"Simple"})");
    EXPECT_EQ(t[1].at("type"), "Degressive");
    EXPECT_NEAR(t[1].at("pitch").get<double>(), 2.0 / 0.022 / 1000.0, 1e-15); // two cycles always
    EXPECT_FALSE(t[2].contains("type"));
    EXPECT_TRUE(t[3].at("pitch").is_null());
    EXPECT_EQ(t[4].at("pitch"), 0.0);
    EXPECT_TRUE(v.at("melodies").empty());
}

TEST(HapsV6Writer, Stiffness)
{
    HMaterial m = ReadText(
        R"({"version":"6","stiffness":{"gain":0.5,"interpolation_function":"Cubic",
            "keyframes":[{"position":0,"value":2,"slope":1}]}})");
    EXPECT_EQ(json::parse(SerializeHapsV6(m)).at("stiffness").dump(),
              R"({"gain":1.0,"interpolation_function":"Cubic","keyframes":[{"position":0.0,)"
              R"("slope":1.0,"value":2.0}]})");
    // Written only while melody 0 starts with a note of a keyframed amplitude.
    m.m_stiffness->m_melodies[0].m_notes[0] = Note(0, 1, Effect(std::make_shared<PeriodicSignal>(), nullptr), 1);
    EXPECT_FALSE(json::parse(SerializeHapsV6(m)).contains("stiffness"));
    m.m_stiffness->m_melodies[0].m_notes.clear();
    EXPECT_FALSE(json::parse(SerializeHapsV6(m)).contains("stiffness"));
    m.m_stiffness->m_melodies.clear();
    EXPECT_FALSE(json::parse(SerializeHapsV6(m)).contains("stiffness"));
}

TEST(HapsV6Writer, FixtureRoundTrip)
{
    const HMaterial original = ReadText(FixtureText("example_v6.haps"));
    const std::string text = SerializeHapsV6(original);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const HMaterial back = ReadText(text);
    EXPECT_EQ(back.m_description, original.m_description);
    EXPECT_EQ(back.m_gain, original.m_gain);
    ASSERT_TRUE(back.m_vibration && back.m_texture && back.m_stiffness);
    EXPECT_EQ(back.m_vibration->m_melodies.size(), original.m_vibration->m_melodies.size());
    ExpectSameEvaluation(original, back);
    // A second pass changes nothing more.
    EXPECT_EQ(SerializeHapsV6(back), text);
}

TEST(HapsV6Writer, RoundTripLosses)
{
    // A melody muted by a number is written as a boolean, which the reader ignores.
    const HMaterial muted = ReadText(
        R"({"version":"6","vibration":{"melodies":[{"mute":1,"notes":[{"amplitude":1}]}]}})");
    ASSERT_TRUE(muted.m_vibration->m_melodies[1].m_mute);
    const HMaterial unmuted = ReadText(SerializeHapsV6(muted));
    EXPECT_FALSE(unmuted.m_vibration->m_melodies[1].m_mute);
    EXPECT_EQ(muted.Evaluate(Vibration, 0.5, 1.0, false, HDOff), 0.0);
    EXPECT_EQ(unmuted.Evaluate(Vibration, 0.5, 1.0, false, HDOff), 1.0);

    // A transient type is written as a name, which the reader does not take: a Degressive
    // transient comes back Simple, of the same length.
    const HMaterial degressive = ReadText(
        R"({"version":"6","vibration":{"transients":[{"position":0,"pitch":0.5,"type":1}]}})");
    const HMaterial simple = ReadText(SerializeHapsV6(degressive));
    const Note& before = degressive.m_vibration->m_melodies[0].m_notes.at(0);
    const Note& after = simple.m_vibration->m_melodies[0].m_notes.at(0);
    EXPECT_DOUBLE_EQ(after.m_length, before.m_length);
    EXPECT_EQ(dynamic_cast<const Transient&>(*after.m_hapticEffect).m_type, TransientSimple);

    // The stiffness gain sits on the perception when read and is taken from the note when
    // written: it comes back as 1. A muted perception comes back with gain 0, unmuted.
    const HMaterial soft = ReadText(
        R"({"version":"6","texture":{"gain":3,"mute":true},
            "stiffness":{"gain":0.5,"keyframes":[{"position":0,"value":1}]}})");
    const HMaterial hard = ReadText(SerializeHapsV6(soft));
    EXPECT_EQ(soft.m_stiffness->m_gain, 0.5);
    EXPECT_EQ(hard.m_stiffness->m_gain, 1.0);
    EXPECT_EQ(hard.m_texture->m_gain, 0.0);

    // Perception post-processing returns to its starting values.
    HMaterial tuned = ReadText(R"({"version":"6","vibration":{"loop":1}})");
    tuned.m_vibration->m_maximum = 4.0;
    tuned.m_vibration->m_signalEvaluationMethod = 1;
    const HMaterial plain = ReadText(SerializeHapsV6(tuned));
    EXPECT_TRUE(plain.m_vibration->m_loop);
    EXPECT_EQ(plain.m_vibration->m_maximum, 1.0);
    EXPECT_EQ(plain.m_vibration->m_signalEvaluationMethod, 3);
}

// Replaces every value of the document in turn with odd values; reading and writing must answer
// without crashing, and what was read must read again from its own text.
void Mutate(json& root, json& node, int& documents)
{
    static const json odd[] = {nullptr,        json::array(), json::object(), 0,    -1, 1e308,
                               -1e308,         5e-324,        true,           "x",  json::array({1}),
                               json({{"a", 1}}), json::array({nullptr, 7})};
    const json saved = node;
    for (const json& value : odd) {
        node = value;
        HMaterial m;
        if (ReadMaterialV6(root, m) == 0) {
            HMaterial again;
            EXPECT_EQ(ReadMaterialV6(json::parse(SerializeHapsV6(m)), again), 0) << root.dump();
            for (double t : {0.0, 0.5})
                again.Evaluate(Vibration, t, 1.0, true, HDOn);
        }
        ++documents;
    }
    node = saved;
    if (node.is_structured()) {
        for (auto& child : node)
            Mutate(root, child, documents);
    }
}

TEST(HapsV6Writer, OddValuesAnywhere)
{
    json root = json::parse(FixtureText("example_v6.haps"));
    int documents = 0;
    Mutate(root, root, documents);
    EXPECT_GT(documents, 1000);
}

} // namespace
