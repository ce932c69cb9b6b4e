// Reading version-5 documents: the example document in full, and one malformed document per
// tolerance rule (what keeps its default, what is left out, what rejects the document).
#include "engine/materials/HapsDocument.h"
#include "engine/materials/HapsV5Reader.h"

#include "HapsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Pellora::HapticRenderer;
using namespace HapsTestSupport;

TEST(HapsV5Reader, ExampleDocument)
{
    const std::string text = ExampleDocument();
    // The size check fails first when the fixture was edited or could not be read, since an
    // unopened file yields an empty string.
    ASSERT_EQ(text.size(), 1014u);
    HMaterial m;
    // LoadHapsContent returns 0 on success; ASSERT stops the test here so the checks below never
    // run on a failed read.
    ASSERT_EQ(LoadHapsContent(text, m), 0);

    EXPECT_EQ(m.m_version, "5");
    EXPECT_EQ(m.m_description, "");
    EXPECT_EQ(m.m_length_unit, 7);
    EXPECT_EQ(m.m_time_unit, 0);
    EXPECT_EQ(m.m_gain, 1.0);
    EXPECT_FALSE(m.m_HDFlag);
    EXPECT_FALSE(m.m_texture);
    EXPECT_FALSE(m.m_stiffness);
    // ASSERT rather than EXPECT, because the next line dereferences the optional vibration.
    ASSERT_TRUE(m.m_vibration);

    const Perception& v = *m.m_vibration;
    EXPECT_FALSE(v.m_loop);
    EXPECT_EQ(v.m_maximum, 1.0);
    EXPECT_EQ(v.m_gain, 1.0);
    EXPECT_EQ(v.m_signalEvaluationMethod, PlainSum);
    // Melody 0 is empty and melody 1 holds the only note, so every note check below indexes melody
    // 1.
    ASSERT_EQ(v.m_melodies.size(), 2u);
    EXPECT_TRUE(v.m_melodies[0].m_notes.empty());
    ASSERT_EQ(v.m_melodies[1].m_notes.size(), 1u);

    const Note& note = v.m_melodies[1].m_notes[0];
    EXPECT_EQ(note.m_startingPoint, 0.0);
    EXPECT_EQ(note.m_length, 0.20114699999999996);
    EXPECT_EQ(note.m_priority, 1);
    EXPECT_EQ(note.m_gain, 1.0);
    const ParametricNote* effect = Parametric(note);
    ASSERT_NE(effect, nullptr);
    // The effect has no carrier signal, only the two keyframed modulation curves.
    EXPECT_FALSE(effect->m_underlyingSignal);
    const AnimationCurve* amp = Keyed(effect->m_amplitudeModulation);
    const AnimationCurve* freq = Keyed(effect->m_frequencyModulation);
    ASSERT_TRUE(amp && freq);
    ASSERT_EQ(amp->m_keyframes.size(), 2u);
    ASSERT_EQ(freq->m_keyframes.size(), 2u);
    EXPECT_EQ(amp->m_extrapolationStrategy, InterpolationLinear);
    EXPECT_EQ(amp->m_keyframes[1].m_time, 0.20114699999999996);
    EXPECT_EQ(amp->m_keyframes[1].m_value, 0.2505588949480868);
    EXPECT_EQ(freq->m_keyframes[0].m_value, 150.0);
    EXPECT_EQ(freq->m_keyframes[1].m_value, 150.0);
    // Every keyframe of both curves has zero in and out slopes.
    for (const AnimationCurve* c : {amp, freq}) {
        for (const Keyframe& k : c->m_keyframes) {
            EXPECT_EQ(k.m_inSlope, 0.0);
            EXPECT_EQ(k.m_outSlope, 0.0);
        }
    }

    // A 0.2 s note at 150 Hz falling from 1.0 to about 0.25.
    EXPECT_EQ(m.GetVibrationLength(), 0.25114699999999995);
    // With no texture perception the reported texture length is -1.0.
    EXPECT_EQ(m.GetTextureLength(), -1.0);
    // At time 0 the amplitude is the first keyframe value, 1.0.
    EXPECT_NEAR(m.GetVibrationAmp(0.0, 1.0, true, HDFromMaterial), 1.0, 1e-12);
    // Linear interpolation between the keys (0, 1.0) and (0.201147, 0.250559) at t = 0.1 gives 1.0
    // - 0.749441 × 0.1 / 0.201147 ≈ 0.6274.
    EXPECT_NEAR(m.GetVibrationAmp(0.1, 1.0, true, HDFromMaterial),
                1.0 + (0.2505588949480868 - 1.0) * 0.1 / 0.20114699999999996, 1e-12);
    // 0.2011 lies just before the last key at 0.201147, so the amplitude is within 1e-3 of that
    // key's value.
    EXPECT_NEAR(m.GetVibrationAmp(0.2011, 1.0, true, HDFromMaterial), 0.2507, 1e-3);
    // At 0.3 s, past the end of the only note, the amplitude is exactly 0.
    EXPECT_EQ(m.GetVibrationAmp(0.3, 1.0, true, HDFromMaterial), 0.0);
    // With HDFromMaterial and m_HDFlag false the frequency reads 0; HDOn on the next line yields
    // the curve's 150 Hz.
    EXPECT_EQ(m.GetVibrationFreq(0.1, true, HDFromMaterial), 0.0);
    EXPECT_NEAR(m.GetVibrationFreq(0.1, true, HDOn), 150.0, 1e-12);
}

// One malformed document with the result LoadHapsContent must return; check may be null and then
// only the result is compared.
struct ToleranceCase {
    const char* rule;
    std::string document;
    int result;
    std::function<void(const HMaterial&)> check;
};

// at() throws std::out_of_range when no melody was read, and ToleranceRules reports that as a
// failure through EXPECT_NO_THROW.
const Melody& Melody0(const HMaterial& m)
{
    return m.m_vibration->m_melodies.at(0);
}

// Like Melody0, at() turns a missing note into an exception instead of an out-of-range read.
const Note& Note0(const HMaterial& m)
{
    return Melody0(m).m_notes.at(0);
}

// Throws when the first note's effect is not a ParametricNote, so the case fails under
// EXPECT_NO_THROW instead of dereferencing null.
const ParametricNote& Effect0(const HMaterial& m)
{
    const ParametricNote* p = Parametric(Note0(m));
    if (p == nullptr)
        throw std::runtime_error("no parametric effect");
    return *p;
}

// Cases are grouped by level: header, perception, melody, note, curve; rejected documents (-1)
// carry no check.
std::vector<ToleranceCase> ToleranceCases()
{
    return {
        // Header keys of the material: a wrong type rejects, an empty value is passed over.
        {"header text of wrong type", R"({"m_version":"5","m_description":5})", -1, nullptr},
        {"header number as string", R"({"m_version":"5","m_gain":"1"})", -1, nullptr},
        {"header int out of range", R"({"m_version":"5","m_time_unit":3e9})", -1, nullptr},
        {"header flag out of range", R"({"m_version":"5","m_HDFlag":1e20})", -1, nullptr},
        {"header non-empty array", R"({"m_version":"5","m_length_unit":[1]})", -1, nullptr},
        {"header null, empty array, empty object pass",
         R"({"m_version":"5","m_gain":null,"m_time_unit":[],"m_HDFlag":{},"m_description":""})", 0,
         [](const HMaterial& m) {
             // null, an empty array and an empty object each leave the default, and an empty
             // description is accepted.
             EXPECT_EQ(m.m_gain, 1.0);
             EXPECT_EQ(m.m_time_unit, 0);
             EXPECT_FALSE(m.m_HDFlag);
         }},
        {"header int cuts fraction, flag takes bools and any non-zero",
         R"({"m_version":"5","m_time_unit":2.9,"m_length_unit":true,"m_HDFlag":-3})", 0,
         [](const HMaterial& m) {
             // 2.9 is cut to 2, true reads as 1 for an int key, and -3 sets the flag because any
             // non-zero number counts.
             EXPECT_EQ(m.m_time_unit, 2);
             EXPECT_EQ(m.m_length_unit, 1);
             EXPECT_TRUE(m.m_HDFlag);
         }},
        // Perceptions that cannot be read are absent.
        {"perception null, not an object, without or with empty melodies",
         R"({"m_version":"5","m_vibration":null,"m_texture":[1],"m_stiffness":{"m_melodies":{}}})",
         0, [](const HMaterial& m) { EXPECT_FALSE(m.m_vibration || m.m_texture || m.m_stiffness); }},
        {"perception melodies null or missing",
         R"({"m_version":"5","m_vibration":{"m_melodies":null},"m_texture":{"m_gain":2}})", 0,
         [](const HMaterial& m) { EXPECT_FALSE(m.m_vibration || m.m_texture); }},
        {"single-value melodies: present, the value fails as a melody",
         R"({"m_version":"5","m_vibration":{"m_melodies":5},"m_texture":{"m_melodies":"x"}})", 0,
         [](const HMaterial& m) {
             // A number as melodies yields no melody but keeps the vibration; the texture's single
             // melody is the empty melody 0 every texture gets (see the texture case below).
             ASSERT_TRUE(m.m_vibration && m.m_texture);
             EXPECT_TRUE(m.m_vibration->m_melodies.empty());
             EXPECT_EQ(m.m_texture->m_melodies.size(), 1u);
         }},
        {"perception keys of wrong type keep their defaults",
         R"({"m_version":"5","m_vibration":{"m_melodies":[{"m_notes":[]}],"m_gain":"1",)"
         R"("m_maximum":null,"m_loop":1e20,"m_signalEvaluationMethod":3e9}})",
         0,
         [](const HMaterial& m) {
             // The string "1", null, and the numbers 1e20 and 3e9, which do not fit an int, are
             // all wrong types here and leave the defaults without rejecting the document.
             const Perception& p = *m.m_vibration;
             EXPECT_EQ(p.m_gain, 1.0);
             EXPECT_EQ(p.m_maximum, 1.0);
             EXPECT_FALSE(p.m_loop);
             EXPECT_EQ(p.m_signalEvaluationMethod, PlainSum);
         }},
        {"perception int cuts fraction, flag takes bools",
         R"({"m_version":"5","m_vibration":{"m_melodies":[{"m_notes":[]}],"m_loop":true,)"
         R"("m_signalEvaluationMethod":2.7}})",
         0,
         [](const HMaterial& m) {
             // 2.7 is cut to 2, which is HalfOffset; true sets the loop flag.
             EXPECT_TRUE(m.m_vibration->m_loop);
             EXPECT_EQ(m.m_vibration->m_signalEvaluationMethod, HalfOffset);
         }},
        // Melodies that cannot be read are left out; the next one takes the index.
        {"melody null, not an object, without notes, with a note that is no object",
         VibrationDoc(R"([null,7,{"m_gain":2},{"m_notes":[5]},{"m_notes":"x"},)"
                      R"({"m_gain":0.5,"m_notes":null}])"),
         0,
         [](const HMaterial& m) {
             // Of the six entries only the last survives: a null, a number, a melody without
             // notes, notes holding a non-object and notes given as a string are all dropped,
             // while notes set to null give a kept melody with no notes.
             ASSERT_EQ(m.m_vibration->m_melodies.size(), 1u);
             EXPECT_EQ(Melody0(m).m_gain, 0.5);
             EXPECT_TRUE(Melody0(m).m_notes.empty());
         }},
        {"texture gets an empty melody 0 before the read ones",
         R"({"m_version":"5","m_texture":{"m_melodies":[null,{"m_gain":0.5,"m_notes":[]}]}})", 0,
         [](const HMaterial& m) {
             // The null melody is dropped, yet the texture still starts with a default melody 0
             // (gain 1.0) ahead of the read one.
             ASSERT_EQ(m.m_texture->m_melodies.size(), 2u);
             EXPECT_EQ(m.m_texture->m_melodies[0].m_gain, 1.0);
             EXPECT_EQ(m.m_texture->m_melodies[1].m_gain, 0.5);
         }},
        {"melodies as an object come in key order",
         VibrationDoc(R"({"b":{"m_gain":0.2,"m_notes":[]},"a":{"m_gain":0.1,"m_notes":[]}})"), 0,
         [](const HMaterial& m) {
             // nlohmann::json keeps object members sorted by key, so "a" (gain 0.1) comes before
             // "b" (gain 0.2) whatever the text order.
             ASSERT_EQ(m.m_vibration->m_melodies.size(), 2u);
             EXPECT_EQ(m.m_vibration->m_melodies[0].m_gain, 0.1);
             EXPECT_EQ(m.m_vibration->m_melodies[1].m_gain, 0.2);
         }},
        {"mute is a number: a boolean is a wrong type",
         VibrationDoc(R"([{"m_mute":true,"m_notes":[]},{"m_mute":0.5,"m_notes":[]},)"
                      R"({"m_mute":0,"m_gain":"2","m_notes":[]}])"),
         0,
         [](const HMaterial& m) {
             // true is a wrong type and keeps mute false, 0.5 mutes, 0 does not, and the
             // wrong-typed gain "2" keeps 1.0 without dropping the melody.
             const auto& ms = m.m_vibration->m_melodies;
             EXPECT_FALSE(ms[0].m_mute);
             EXPECT_TRUE(ms[1].m_mute);
             EXPECT_FALSE(ms[2].m_mute);
             EXPECT_EQ(ms[2].m_gain, 1.0);
         }},
        // Notes.
        {"null notes are left out, order stays unsorted",
         NotesDoc(R"([null,{"m_startingPoint":1.0},null,{"m_startingPoint":0.0}])"), 0,
         [](const HMaterial& m) {
             // The nulls are dropped and the remaining notes keep document order, so start 1.0
             // stays before start 0.0.
             ASSERT_EQ(Melody0(m).m_notes.size(), 2u);
             EXPECT_EQ(Melody0(m).m_notes[0].m_startingPoint, 1.0);
             EXPECT_EQ(Melody0(m).m_notes[1].m_startingPoint, 0.0);
         }},
        {"note keys of wrong type keep their defaults",
         NotesDoc(R"([{"m_length":"2","m_startingPoint":[],"m_priority":1e20,"m_gain":false},)"
                  R"({"m_priority":2.9},{"m_priority":false}])"),
         0,
         [](const HMaterial& m) {
             // Defaults are length 1.0, start 0.0, priority 1 and gain 1.0; a priority of 2.9 is
             // cut to 2, and false is read as priority 0 although false as gain keeps its default.
             const Note& n = Note0(m);
             EXPECT_EQ(n.m_length, 1.0);
             EXPECT_EQ(n.m_startingPoint, 0.0);
             EXPECT_EQ(n.m_priority, 1);
             EXPECT_EQ(n.m_gain, 1.0);
             EXPECT_EQ(Melody0(m).m_notes[1].m_priority, 2);
             EXPECT_EQ(Melody0(m).m_notes[2].m_priority, 0);
         }},
        {"effect missing, of no kind or failing: the note stays without effect",
         NotesDoc(R"([{},{"m_hapticEffect":{"m_type":"Simple"}},{"m_hapticEffect":{"m_type":true}},)"
                  R"({"m_hapticEffect":{"m_type":null}},{"m_hapticEffect":{"m_type":3e9}},)"
                  R"({"m_hapticEffect":5},{"m_hapticEffect":{"m_frequencyModulation":{}}}])"),
         0,
         [](const HMaterial& m) {
             // All seven notes are kept without effect: no effect key, a string, bool, null or
             // out-of-range type, a number as effect, or an effect object with no kind key; each
             // evaluates to 0.
             ASSERT_EQ(Melody0(m).m_notes.size(), 7u);
             for (const Note& n : Melody0(m).m_notes) {
                 EXPECT_FALSE(n.m_hapticEffect);
                 EXPECT_EQ(n.Evaluate(0.5, true), 0.0);
             }
         }},
        {"transient type is a code stored as read",
         NotesDoc(R"([{"m_hapticEffect":{"m_type":1.9}},{"m_hapticEffect":{"m_type":7}}])"), 0,
         [](const HMaterial& m) {
             // 1.9 is cut to 1, which is TransientDegressive; 7 is kept as read, although it has
             // no name.
             const auto* t0 =
                 dynamic_cast<const Transient*>(Melody0(m).m_notes[0].m_hapticEffect.get());
             const auto* t1 =
                 dynamic_cast<const Transient*>(Melody0(m).m_notes[1].m_hapticEffect.get());
             ASSERT_TRUE(t0 && t1);
             EXPECT_EQ(t0->m_type, TransientDegressive);
             EXPECT_EQ(t1->m_type, 7);
         }},
        // Curves.
        {"amplitude of no kind, frequency periodic: both absent, the effect stays",
         NotesDoc(R"([{"m_hapticEffect":{"m_amplitudeModulation":{"m_time":1},)"
                  R"("m_frequencyModulation":{"m_signalType":1}}}])"),
         0,
         [](const HMaterial& m) {
             // A curve object with only m_time has no kind key and a periodic frequency curve is
             // not taken, so both curves stay null while the effect itself is kept.
             EXPECT_FALSE(Effect0(m).m_amplitudeModulation);
             EXPECT_FALSE(Effect0(m).m_frequencyModulation);
             EXPECT_FALSE(Effect0(m).m_underlyingSignal);
         }},
        {"periodic amplitude and carrier with wrong-typed keys keep defaults",
         NotesDoc(R"([{"m_hapticEffect":{"m_amplitudeModulation":{"m_signalType":"Sine",)"
                  R"("m_frequency":null,"m_amplitude":0.5},)"
                  R"("m_underlyingSignal":{"m_signalType":2,"m_frequency":80}}}])"),
         0,
         [](const HMaterial& m) {
             // The wrong-typed "Sine" and null frequency keep SignalConstant and 1.0; the
             // amplitude 0.5 and the carrier's type 2 (SignalSquare) and frequency 80 are read.
             const PeriodicSignal* amp = Periodic(Effect0(m).m_amplitudeModulation);
             ASSERT_NE(amp, nullptr);
             EXPECT_EQ(amp->m_signalType, SignalConstant);
             EXPECT_EQ(amp->m_frequency, 1.0);
             EXPECT_EQ(amp->m_amplitude, 0.5);
             ASSERT_TRUE(Effect0(m).m_underlyingSignal);
             EXPECT_EQ(Effect0(m).m_underlyingSignal->m_signalType, SignalSquare);
             EXPECT_EQ(Effect0(m).m_underlyingSignal->m_frequency, 80.0);
         }},
        {"keyframed carrier is absent",
         NotesDoc(R"([{"m_hapticEffect":{"m_amplitudeModulation":{"m_keyframes":[]},)"
                  R"("m_underlyingSignal":{"m_keyframes":[]}}}])"),
         0,
         [](const HMaterial& m) {
             // A keyframed curve is taken for the amplitude but not as the carrier, which stays
             // null.
             ASSERT_NE(Keyed(Effect0(m).m_amplitudeModulation), nullptr);
             EXPECT_FALSE(Effect0(m).m_underlyingSignal);
         }},
        {"keyframes: null left out, a non-object gives (0, 0), wrong-typed keys keep defaults",
         NotesDoc(R"([{"m_hapticEffect":{"m_amplitudeModulation":{"m_extrapolationStrategy":true,)"
                  R"("m_keyframes":[{"m_time":0.5,"m_value":1,"m_inSlope":"0","m_outSlope":2},)"
                  R"(null,3]}}}])"),
         0,
         [](const HMaterial& m) {
             // true as the strategy keeps the default InterpolationLinear, although the number 1
             // gives InterpolationCubic in the next case; the string slope "0" keeps 0, the null
             // keyframe is dropped and the number 3 becomes a keyframe at (0, 0).
             const AnimationCurve* c = Keyed(Effect0(m).m_amplitudeModulation);
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->m_extrapolationStrategy, InterpolationLinear);
             ASSERT_EQ(c->m_keyframes.size(), 2u);
             EXPECT_EQ(c->m_keyframes[0].m_time, 0.5);
             EXPECT_EQ(c->m_keyframes[0].m_value, 1.0);
             EXPECT_FALSE(c->m_keyframes[0].m_inSlope);
             EXPECT_EQ(c->m_keyframes[0].m_outSlope, 2.0);
             EXPECT_EQ(c->m_keyframes[1].m_time, 0.0);
             EXPECT_EQ(c->m_keyframes[1].m_value, 0.0);
         }},
        {"a frequency course whose keyframes are null has no keys",
         NotesDoc(R"([{"m_hapticEffect":{"m_amplitudeModulation":{"m_keyframes":[]},)"
                  R"("m_frequencyModulation":{"m_keyframes":null,"m_extrapolationStrategy":1}}}])"),
         0,
         [](const HMaterial& m) {
             // Keyframes set to null give a curve with no keys, and strategy 1 is
             // InterpolationCubic.
             const AnimationCurve* c = Keyed(Effect0(m).m_frequencyModulation);
             ASSERT_NE(c, nullptr);
             EXPECT_TRUE(c->m_keyframes.empty());
             EXPECT_EQ(c->m_extrapolationStrategy, InterpolationCubic);
         }},
    };
}

// Each case gets a fresh material and runs under a trace naming its rule; the document text is
// printed when the result differs.
TEST(HapsV5Reader, ToleranceRules)
{
    for (const ToleranceCase& c : ToleranceCases()) {
        SCOPED_TRACE(c.rule);
        HMaterial m;
        // ASSERT ends the whole test at the first case whose result differs, so later cases are
        // not run.
        ASSERT_EQ(LoadHapsContent(c.document, m), c.result) << c.document;
        if (c.check) {
            // EXPECT_NO_THROW turns a throw from the helpers into a failure of this case while the
            // loop goes on.
            EXPECT_NO_THROW(c.check(m));
        }
    }
}

// ReadMaterialV5 is called on parsed JSON directly, so the partly filled material can be checked
// after the -1.
TEST(HapsV5Reader, HeaderFaultKeepsWhatWasReadBeforeIt)
{
    // Perceptions come first, then the header keys in a fixed order up to the faulty one.
    const auto doc = nlohmann::json::parse(
        R"({"m_version":"5","m_HDFlag":1,"m_gain":"x","m_description":"d","m_time_unit":4,)"
        R"("m_stiffness":{"m_melodies":[{"m_notes":[]}]}})");
    HMaterial m;
    // The texture is set beforehand to show that a perception missing from the document is
    // cleared.
    m.m_texture.emplace();
    // The string "x" as m_gain is a wrong type and rejects the document.
    EXPECT_EQ(ReadMaterialV5(doc, m), -1);
    // The stiffness and the description and time unit were read before the faulty gain; m_HDFlag,
    // read after the gain, stays false despite the 1 in the text.
    EXPECT_TRUE(m.m_stiffness);
    EXPECT_FALSE(m.m_texture);
    EXPECT_EQ(m.m_description, "d");
    EXPECT_EQ(m.m_time_unit, 4);
    EXPECT_EQ(m.m_gain, 1.0);
    EXPECT_FALSE(m.m_HDFlag);
}

// Each element reader returns -1 for a null value; ReadNoteV5 also rejects a number.
TEST(HapsV5Reader, ElementReadersOnNullAndKinds)
{
    const nlohmann::json null;
    Perception p;
    Melody melody;
    Note note(0.0, 1.0, nullptr, 1);
    Transient t(TransientSimple);
    ParametricNote pn;
    AnimationCurve c;
    Keyframe k;
    PeriodicSignal s;
    EXPECT_EQ(ReadPerceptionV5(null, p, true), -1);
    EXPECT_EQ(ReadMelodyV5(null, melody), -1);
    EXPECT_EQ(ReadNoteV5(null, note), -1);
    EXPECT_EQ(ReadNoteV5(nlohmann::json(5), note), -1);
    EXPECT_EQ(ReadTransientV5(null, t), -1);
    EXPECT_EQ(ReadParametricNoteV5(null, pn), -1);
    EXPECT_EQ(ReadAnimationCurveV5(null, c), -1);
    EXPECT_EQ(ReadKeyframeV5(null, k), -1);
    EXPECT_EQ(ReadPeriodicSignalV5(null, s), -1);
    // A keyframe that is not an object is read with success, matching the (0, 0) keyframe in the
    // tolerance cases.
    EXPECT_EQ(ReadKeyframeV5(nlohmann::json("x"), k), 0);

    using nlohmann::json;
    // "has" means present with any value, null included; the first kind key wins.
    EXPECT_EQ(GetEffectKindV5(json::parse(R"({"m_type":null,"m_amplitudeModulation":{}})")),
              EffectTransient);
    // An amplitude key set to null still marks a parametric note.
    EXPECT_EQ(GetEffectKindV5(json::parse(R"({"m_amplitudeModulation":null})")),
              EffectParametricNote);
    // An array is not an object and has no kind.
    EXPECT_EQ(GetEffectKindV5(json::parse(R"([{"m_type":0}])")), EffectNone);
    // m_keyframes is checked before m_signalType, so a keyframed curve wins even when its value is
    // null.
    EXPECT_EQ(GetCurveKindV5(json::parse(R"({"m_keyframes":null,"m_signalType":1})")),
              CurveAnimationCurve);
    EXPECT_EQ(GetCurveKindV5(json::parse(R"({"m_signalType":null})")), CurvePeriodicSignal);
    // A null value has no curve kind.
    EXPECT_EQ(GetCurveKindV5(null), CurveNone);
}

} // namespace
