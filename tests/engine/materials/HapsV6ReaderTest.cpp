// Version-6 documents: the fixture read in full, the material keys that reject a document, the
// lenient reading below them (elements left out, wrong types kept at their starting values), the
// pitch mapping, transient placement, and the name tables.
#include "engine/materials/HapsNameTables.h"
#include "engine/materials/HapsV6Reader.h"
#include "engine/materials/ParametricNote.h"
#include "engine/materials/PeriodicSignal.h"
#include "engine/materials/Transient.h"

#include "HapsTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace Pellora::HapticRenderer;
using nlohmann::json;

int Read(const std::string& text, HMaterial& material)
{
    return ReadMaterialV6(json::parse(text), material);
}

// A material whose vibration is the given perception object.
HMaterial WithVibration(const std::string& perception)
{
    HMaterial m;
    EXPECT_EQ(Read(R"({"version":"6","vibration":)" + perception + "}", m), 0) << perception;
    return m;
}

// The notes of vibration melody 1 read from one melody object.
std::vector<Note> MelodyNotes(const std::string& melody)
{
    const HMaterial m = WithVibration(R"({"melodies":[)" + melody + "]}");
    if (!m.m_vibration || m.m_vibration->m_melodies.size() != 2) {
        ADD_FAILURE() << "melody not read: " << melody;
        return {};
    }
    return m.m_vibration->m_melodies[1].m_notes;
}

// Vibration melody 0 read from one transients list.
std::vector<Note> Transients(const std::string& list)
{
    const HMaterial m = WithVibration(R"({"transients":)" + list + "}");
    if (!m.m_vibration || m.m_vibration->m_melodies.empty()) {
        ADD_FAILURE() << "perception not read: " << list;
        return {};
    }
    return m.m_vibration->m_melodies[0].m_notes;
}

const ParametricNote& Effect(const Note& note)
{
    return dynamic_cast<const ParametricNote&>(*note.m_hapticEffect);
}

const AnimationCurve& Curve(const CurvePtr& curve)
{
    return dynamic_cast<const AnimationCurve&>(*curve);
}

using HapsTestSupport::FixtureText;

TEST(HapsV6Reader, FixtureIsReadInFull)
{
    HMaterial m;
    ASSERT_EQ(Read(FixtureText("example_v6.haps"), m), 0);
    EXPECT_EQ(m.m_version, "6");
    EXPECT_EQ(m.m_description, "Knock, then a sweep over a slow pulse");
    EXPECT_EQ(m.m_gain, 0.8);
    EXPECT_EQ(m.m_length_unit, 1);
    EXPECT_EQ(m.m_time_unit, 0);
    EXPECT_FALSE(m.m_HDFlag);

    ASSERT_TRUE(m.m_vibration);
    const Perception& v = *m.m_vibration;
    EXPECT_FALSE(v.m_loop);
    EXPECT_EQ(v.m_gain, 0.9);
    EXPECT_EQ(v.m_maximum, 1.0);
    EXPECT_EQ(v.m_signalEvaluationMethod, 3);
    ASSERT_EQ(v.m_melodies.size(), 3u);

    // Transients: pitch 0.5 is 500 Hz, two cycles last 0.004 s; pitch 0.2 gives 0.01 s.
    const auto& tr = v.m_melodies[0].m_notes;
    ASSERT_EQ(tr.size(), 2u);
    EXPECT_EQ(tr[0].m_startingPoint, 0.0);
    EXPECT_DOUBLE_EQ(tr[0].m_length, 0.004);
    EXPECT_EQ(tr[0].m_gain, 0.7);
    EXPECT_EQ(tr[0].m_priority, 1);
    EXPECT_EQ(tr[0].GetEffectType(), EffectTransient);
    EXPECT_EQ(dynamic_cast<const Transient&>(*tr[0].m_hapticEffect).m_type, TransientSimple);
    EXPECT_EQ(tr[1].m_startingPoint, 0.5);
    EXPECT_DOUBLE_EQ(tr[1].m_length, 0.01);

    const Melody& m1 = v.m_melodies[1];
    EXPECT_EQ(m1.m_gain, 0.75);
    EXPECT_FALSE(m1.m_mute);
    ASSERT_EQ(m1.m_notes.size(), 2u);
    const Note& sweep = m1.m_notes[0];
    EXPECT_EQ(sweep.m_startingPoint, 0.1);
    EXPECT_EQ(sweep.m_length, 0.4);
    EXPECT_EQ(sweep.m_gain, 0.9);
    const AnimationCurve& amp = Curve(Effect(sweep).m_amplitudeModulation);
    ASSERT_EQ(amp.m_keyframes.size(), 3u);
    EXPECT_EQ(amp.m_keyframes[1].m_time, 0.2);
    EXPECT_EQ(amp.m_keyframes[1].m_value, 1.0); // amplitudes stay as written
    EXPECT_FALSE(amp.m_keyframes[1].m_inSlope);
    const AnimationCurve& pitch = Curve(Effect(sweep).m_frequencyModulation);
    ASSERT_EQ(pitch.m_keyframes.size(), 2u);
    EXPECT_DOUBLE_EQ(pitch.m_keyframes[0].m_value, 100.0); // normalised pitches map to hertz
    EXPECT_DOUBLE_EQ(pitch.m_keyframes[1].m_value, 300.0);
    EXPECT_FALSE(Effect(sweep).m_underlyingSignal);
    const Note& flat = m1.m_notes[1];
    EXPECT_EQ(Curve(Effect(flat).m_amplitudeModulation).m_keyframes[0].m_value, 0.6);
    EXPECT_EQ(Curve(Effect(flat).m_frequencyModulation).m_keyframes[0].m_value, 170.0); // hertz

    const Melody& m2 = v.m_melodies[2];
    EXPECT_EQ(m2.m_gain, 0.5);
    ASSERT_EQ(m2.m_notes.size(), 1u);
    const auto& pulse = dynamic_cast<const PeriodicSignal&>(
        *Effect(m2.m_notes[0]).m_amplitudeModulation);
    EXPECT_EQ(pulse.m_frequency, 4.0);
    EXPECT_EQ(pulse.m_signalType, SignalSine);
    EXPECT_EQ(pulse.m_amplitude, 0.8);
    EXPECT_EQ(pulse.m_phase, 0.5);
    EXPECT_EQ(pulse.m_verticalOffset, 0.1);

    ASSERT_TRUE(m.m_texture);
    EXPECT_TRUE(m.m_texture->m_loop);
    ASSERT_EQ(m.m_texture->m_melodies.size(), 2u);
    EXPECT_TRUE(m.m_texture->m_melodies[0].m_notes.empty()); // no transients: empty melody 0
    const Note& grain = m.m_texture->m_melodies[1].m_notes.at(0);
    EXPECT_EQ(grain.m_startingPoint, 0.0);
    const AnimationCurve& bump = Curve(Effect(grain).m_amplitudeModulation);
    EXPECT_EQ(bump.m_extrapolationStrategy, InterpolationCubic);
    EXPECT_EQ(bump.m_keyframes.at(1).m_inSlope, 0.5);
    EXPECT_EQ(bump.m_keyframes.at(1).m_outSlope, 0.5);
    EXPECT_DOUBLE_EQ(Curve(Effect(grain).m_frequencyModulation).m_keyframes.at(1).m_value, 50.0);

    ASSERT_TRUE(m.m_stiffness);
    ASSERT_EQ(m.m_stiffness->m_melodies.size(), 1u);
    ASSERT_EQ(m.m_stiffness->m_melodies[0].m_notes.size(), 1u);
    const Note& press = m.m_stiffness->m_melodies[0].m_notes[0];
    EXPECT_EQ(press.m_length, 1.0);
    EXPECT_EQ(Curve(Effect(press).m_amplitudeModulation).m_keyframes.size(), 2u);
    EXPECT_FALSE(Effect(press).m_frequencyModulation);
}

TEST(HapsV6Reader, MaterialKeys)
{
    HMaterial m;
    m.m_description = "old";
    m.m_vibration.emplace();
    ASSERT_EQ(Read(R"({"version":"6"})", m), 0);
    EXPECT_EQ(m.m_version, "6");
    EXPECT_EQ(m.m_description, "");
    EXPECT_EQ(m.m_gain, 1.0);
    EXPECT_EQ(m.m_length_unit, 1);
    EXPECT_EQ(m.m_time_unit, 0);
    EXPECT_FALSE(m.m_HDFlag);
    EXPECT_FALSE(m.m_vibration || m.m_texture || m.m_stiffness);

    EXPECT_EQ(ReadMaterialV6(json(), m), -1);

    // Only a wrong-typed description, gain or tag rejects the document; an absent value (null or
    // an empty list) is no value at all. Unit and HD keys are not read.
    const struct {
        const char* keys;
        int result;
    } cases[] = {
        {R"("gain":0.5)", 0},
        {R"("gain":"x")", -1},
        {R"("gain":true)", -1},
        {R"("gain":null)", 0},
        {R"("description":5)", -1},
        {R"("description":["a"])", -1},
        {R"("description":[])", 0},
        {R"("tags":["a","b"])", 0},
        {R"("tags":["a",3])", -1},
        {R"("tags":3)", -1},
        {R"("tags":"a")", 0},
        {R"("tags":{"k":"a"})", 0},
        {R"("tags":{"k":false})", -1},
        {R"("m_HDFlag":true,"length_unit":3,"hd":true)", 0},
    };
    for (const auto& c : cases) {
        HMaterial r;
        EXPECT_EQ(Read(std::string(R"({"version":"6",)") + c.keys + "}", r), c.result) << c.keys;
        if (c.result == 0) {
            EXPECT_FALSE(r.m_HDFlag);
            EXPECT_EQ(r.m_length_unit, 1);
        }
    }
    HMaterial g;
    ASSERT_EQ(Read(R"({"version":"6","gain":0.5,"description":"d"})", g), 0);
    EXPECT_EQ(g.m_gain, 0.5);
    EXPECT_EQ(g.m_description, "d");

    // A rejected document keeps what was read before the fault.
    HMaterial bad;
    EXPECT_EQ(Read(R"({"version":"6","vibration":{"gain":2},"gain":"x"})", bad), -1);
    EXPECT_TRUE(bad.m_vibration);
}

TEST(HapsV6Reader, Perceptions)
{
    HMaterial empty;
    ASSERT_EQ(Read(R"({"version":"6","vibration":{},"texture":[]})", empty), 0);
    EXPECT_FALSE(empty.m_vibration || empty.m_texture);

    // Present but not an object: a perception without keys, holding only an empty melody 0.
    for (const char* odd : {"5", "\"x\"", "true", "[1,2]"}) {
        const HMaterial m = WithVibration(odd);
        ASSERT_TRUE(m.m_vibration) << odd;
        ASSERT_EQ(m.m_vibration->m_melodies.size(), 1u) << odd;
        EXPECT_TRUE(m.m_vibration->m_melodies[0].m_notes.empty());
        EXPECT_EQ(m.m_vibration->m_gain, 1.0);
    }

    const struct {
        const char* perception;
        bool loop;
        double gain;
    } keys[] = {
        {R"({"loop":1})", true, 1.0},
        {R"({"loop":true})", true, 1.0},
        {R"({"loop":0.5})", false, 1.0}, // cut toward zero
        {R"({"loop":"yes"})", false, 1.0},
        {R"({"loop":1e20})", false, 1.0}, // too large for an int: a wrong type
        {R"({"gain":2.0,"mute":true})", false, 0.0},
        {R"({"mute":true,"gain":2.0})", false, 0.0},
        {R"({"gain":2.0,"mute":false})", false, 2.0},
        {R"({"gain":2.0,"mute":1})", false, 2.0},
        {R"({"gain":"2","tags":[1,2],"frequency_range":{"min":"a"}})", false, 1.0},
    };
    for (const auto& k : keys) {
        const HMaterial m = WithVibration(k.perception);
        ASSERT_TRUE(m.m_vibration) << k.perception;
        EXPECT_EQ(m.m_vibration->m_loop, k.loop) << k.perception;
        EXPECT_EQ(m.m_vibration->m_gain, k.gain) << k.perception;
    }

    // Without transients the first melody of the list is melody 1; null melodies are left out,
    // a melody that is not an object is read as one without keys.
    const HMaterial m = WithVibration(R"({"melodies":[{"gain":0.3},null,7,{"gain":0.4}]})");
    ASSERT_EQ(m.m_vibration->m_melodies.size(), 4u);
    EXPECT_TRUE(m.m_vibration->m_melodies[0].m_notes.empty());
    EXPECT_EQ(m.m_vibration->m_melodies[1].m_gain, 0.3);
    EXPECT_EQ(m.m_vibration->m_melodies[2].m_gain, 1.0);
    EXPECT_EQ(m.m_vibration->m_melodies[3].m_gain, 0.4);

    // A frequency range of the document does not change the pitch mapping.
    const HMaterial ranged = WithVibration(
        R"({"frequency_range":{"min":100,"max":200},"transients":[{"position":0,"pitch":0.5}],
            "melodies":[{"notes":[{"pitch":{"keyframes":[{"position":0,"value":0.5}]}}]}]})");
    EXPECT_DOUBLE_EQ(ranged.m_vibration->m_melodies[0].m_notes.at(0).m_length, 0.004);
    EXPECT_DOUBLE_EQ(
        Curve(Effect(ranged.m_vibration->m_melodies[1].m_notes.at(0)).m_frequencyModulation)
            .m_keyframes[0].m_value,
        500.0);
}

TEST(HapsV6Reader, TransientPitchAndType)
{
    // Length = cycles / (1000 × pitch): 2 cycles, 3 for Degressive. A pitch that would give a
    // length that is not a positive finite time (0, negative, or beyond the range of doubles)
    // is taken as wrong-typed: the length stays 0.022 s.
    const struct {
        const char* keys;
        double length;
        int type;
    } cases[] = {
        {R"("pitch":0.5)", 0.004, TransientSimple},
        {R"("pitch":0.5,"type":1)", 0.006, TransientDegressive},
        {R"("pitch":0.5,"type":true)", 0.006, TransientDegressive},
        {R"("pitch":0.5,"type":1.9)", 0.006, TransientDegressive},
        {R"("pitch":0.5,"type":-1)", 0.004, TransientUnknown},
        {R"("pitch":0.5,"type":7)", 0.004, 7},
        {R"("pitch":0.5,"type":"Degressive")", 0.004, TransientSimple},
        {R"("pitch":0.5,"type":1e12)", 0.004, TransientSimple},
        {R"("type":1)", 0.022, TransientDegressive},
        {R"("pitch":"high")", 0.022, TransientSimple},
        {R"("pitch":0)", 0.022, TransientSimple},
        {R"("pitch":-0.5)", 0.022, TransientSimple},
        {R"("pitch":1e-320)", 0.022, TransientSimple},
        {R"("pitch":1e308)", 0.022, TransientSimple},
        {R"("pitch":2)", 0.001, TransientSimple},
    };
    for (const auto& c : cases) {
        const auto notes = Transients(std::string(R"([{"position":0.25,)") + c.keys + "}]");
        ASSERT_EQ(notes.size(), 1u) << c.keys;
        EXPECT_DOUBLE_EQ(notes[0].m_length, c.length) << c.keys;
        EXPECT_EQ(dynamic_cast<const Transient&>(*notes[0].m_hapticEffect).m_type, c.type)
            << c.keys;
        EXPECT_EQ(notes[0].m_startingPoint, 0.25);
        EXPECT_EQ(notes[0].m_gain, 1.0);
    }
    const auto loud = Transients(R"([{"position":0,"amplitude":0.4},{"position":1,"amplitude":"x"}])");
    ASSERT_EQ(loud.size(), 2u);
    EXPECT_EQ(loud[0].m_gain, 0.4);
    EXPECT_EQ(loud[1].m_gain, 1.0);
}

TEST(HapsV6Reader, TransientPlacement)
{
    const auto starts = [](const std::vector<Note>& notes) {
        std::vector<double> s;
        for (const Note& n : notes)
            s.push_back(n.m_startingPoint);
        return s;
    };
    using Starts = std::vector<double>;
    // Inserted sorted by start; one that overlaps a note already placed is dropped.
    EXPECT_EQ(starts(Transients(R"([{"position":0.0},{"position":0.001}])")), Starts({0.0}));
    EXPECT_EQ(starts(Transients(R"([{"position":0.5},{"position":0.1},{"position":0.3}])")),
              Starts({0.1, 0.3, 0.5}));
    EXPECT_EQ(starts(Transients(R"([{"position":0.5},{"position":0.49}])")), Starts({0.5}));
    // Before 0: no place on the time line.
    EXPECT_EQ(starts(Transients(R"([{"position":-1}])")), Starts());
    // Without a numeric position, or null: left out.
    EXPECT_EQ(starts(Transients(R"([{"pitch":0.5},{"position":"1"},null,{"position":2}])")),
              Starts({2.0}));
    // An object is walked in key order, a single transient object as its member values.
    EXPECT_EQ(starts(Transients(R"({"b":{"position":1},"a":{"position":2}})")), Starts({1.0, 2.0}));
    // An element that is not an object ends the transients: melody 0 is empty, the rest of the
    // perception is still read.
    for (const char* list : {R"([{"position":1},5])", "5", R"("x")", R"([[{"position":1}]])"}) {
        const HMaterial m = WithVibration(std::string(R"({"transients":)") + list +
                                          R"(,"melodies":[{"gain":0.5}]})");
        ASSERT_EQ(m.m_vibration->m_melodies.size(), 2u) << list;
        EXPECT_TRUE(m.m_vibration->m_melodies[0].m_notes.empty()) << list;
        EXPECT_EQ(m.m_vibration->m_melodies[1].m_gain, 0.5);
    }
}

TEST(HapsV6Reader, MelodyAndNoteKeys)
{
    // A melody or note is muted by a number other than 0, never by a boolean.
    const struct {
        const char* melody;
        bool muted;
        double gain;
    } melodies[] = {
        {R"({"mute":1,"gain":0.5})", true, 0.5},
        {R"({"mute":0.1})", true, 1.0},
        {R"({"mute":true})", false, 1.0},
        {R"({"mute":0,"gain":"x","tags":[1]})", false, 1.0},
    };
    for (const auto& c : melodies) {
        const HMaterial m = WithVibration(std::string(R"({"melodies":[)") + c.melody + "]}");
        EXPECT_EQ(m.m_vibration->m_melodies.at(1).m_mute, c.muted) << c.melody;
        EXPECT_EQ(m.m_vibration->m_melodies.at(1).m_gain, c.gain) << c.melody;
    }
    const struct {
        const char* note;
        double gain;
    } notes[] = {
        {R"({"m_gain":0.5})", 0.5},
        {R"({"m_gain":0.5,"mute":1})", 0.0},
        {R"({"mute":1,"m_gain":0.5})", 0.0},
        {R"({"m_gain":0.5,"mute":true})", 0.5},
        {R"({"gain":0.5})", 1.0}, // a note's gain keeps its old key
        {R"({"m_gain":"0.5"})", 1.0},
    };
    for (const auto& c : notes) {
        const auto n = MelodyNotes(std::string(R"({"notes":[)") + c.note + "]}");
        ASSERT_EQ(n.size(), 1u) << c.note;
        EXPECT_EQ(n[0].m_gain, c.gain) << c.note;
        EXPECT_EQ(n[0].m_length, 1.0);
        EXPECT_EQ(n[0].m_startingPoint, 0.0);
        EXPECT_EQ(n[0].m_priority, 1);
        EXPECT_EQ(n[0].GetEffectType(), EffectParametricNote);
        EXPECT_FALSE(Effect(n[0]).m_amplitudeModulation || Effect(n[0]).m_frequencyModulation);
    }
    // Length and position: absent or empty keep 1 and 0, a wrong type leaves the note out.
    const auto kept = MelodyNotes(
        R"({"notes":[{"length":2,"position":3,"priority":5},{"length":null,"position":[]},
                     {"length":"2"},{"position":true},{"length":0.5}]})");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].m_length, 2.0);
    EXPECT_EQ(kept[0].m_startingPoint, 3.0);
    EXPECT_EQ(kept[0].m_priority, 1);
    EXPECT_EQ(kept[1].m_length, 1.0);
    EXPECT_EQ(kept[2].m_length, 0.5);
    // Notes keep document order, unsorted.
    const auto order = MelodyNotes(R"({"notes":[{"position":2},{"position":1}]})");
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0].m_startingPoint, 2.0);
    // A note that is not an object ends the list; the melody keeps the notes before it.
    const auto cut = MelodyNotes(R"({"notes":[{"length":1},7,{"length":1}]})");
    EXPECT_EQ(cut.size(), 1u);
    EXPECT_EQ(MelodyNotes(R"({"notes":[null,{"length":3}]})").size(), 1u);
}

TEST(HapsV6Reader, CurveValues)
{
    const auto note = [](const std::string& keys) {
        const auto n = MelodyNotes(R"({"notes":[{)" + keys + "}]}");
        return n.empty() ? nullptr : n[0].m_hapticEffect;
    };
    const auto pn = [](const EffectPtr& e) { return dynamic_cast<const ParametricNote&>(*e); };

    // A constant: one key at 0; a pitch constant is in hertz, not mapped.
    const EffectPtr c = note(R"("length":2,"amplitude":0.8,"pitch":150)");
    ASSERT_TRUE(c);
    ASSERT_EQ(Curve(pn(c).m_amplitudeModulation).m_keyframes.size(), 1u);
    EXPECT_EQ(Curve(pn(c).m_amplitudeModulation).m_keyframes[0].m_time, 0.0);
    EXPECT_EQ(Curve(pn(c).m_amplitudeModulation).m_keyframes[0].m_value, 0.8);
    EXPECT_EQ(Curve(pn(c).m_frequencyModulation).m_keyframes[0].m_value, 150.0);

    // A keyframe: amplitude as written, pitch mapped onto 0..1000 Hz; the slope unscaled.
    const char* key = R"({"keyframes":[{"position":0.1,"value":0.25,"slope":0.5}]})";
    const EffectPtr k = note(std::string(R"("amplitude":)") + key + R"(,"pitch":)" + key);
    ASSERT_TRUE(k);
    const Keyframe& a = Curve(pn(k).m_amplitudeModulation).m_keyframes.at(0);
    const Keyframe& p = Curve(pn(k).m_frequencyModulation).m_keyframes.at(0);
    EXPECT_EQ(a.m_time, 0.1);
    EXPECT_EQ(a.m_value, 0.25);
    EXPECT_EQ(p.m_time, 0.1);
    EXPECT_EQ(p.m_value, 250.0);
    EXPECT_EQ(p.m_inSlope, 0.5);
    EXPECT_EQ(p.m_outSlope, 0.5);
    EXPECT_EQ(Curve(pn(k).m_amplitudeModulation).m_beforeFirstKeyMode, 3);
    EXPECT_EQ(Curve(pn(k).m_amplitudeModulation).m_afterLastKeyMode, 3);

    // Kind by key: "keyframes" wins over "period_length"; neither is unusable.
    const EffectPtr both = note(R"("amplitude":{"keyframes":[],"period_length":0.1,"amplitude":1})");
    ASSERT_TRUE(both);
    EXPECT_EQ(pn(both).m_amplitudeModulation->GetType(), CurveAnimationCurve);
    EXPECT_TRUE(Curve(pn(both).m_amplitudeModulation).m_keyframes.empty());
    EXPECT_FALSE(note(R"("amplitude":{"interpolation_function":"Cubic"})"));
    const EffectPtr ignored = note(R"("pitch":{"interpolation_function":"Cubic"})");
    ASSERT_TRUE(ignored);
    EXPECT_FALSE(pn(ignored).m_frequencyModulation);
    for (const char* unusable : {R"("x")", "true", "[1]"}) {
        EXPECT_FALSE(note(std::string(R"("amplitude":)") + unusable)) << unusable;
        EXPECT_TRUE(note(std::string(R"("pitch":)") + unusable)) << unusable;
    }
    EXPECT_FALSE(note(R"("pitch":{"amplitude":1,"period_length":0.01})")); // periodic pitch

    // Interpolation names are exact.
    const struct {
        const char* name;
        int value;
    } names[] = {{R"("Cubic")", 1}, {R"("Unknown")", -1}, {R"("cubic")", 0}, {"1", 0}};
    for (const auto& n : names) {
        const EffectPtr e = note(std::string(R"("amplitude":{"interpolation_function":)") +
                                 n.name + R"(,"keyframes":[]})");
        ASSERT_TRUE(e) << n.name;
        EXPECT_EQ(Curve(pn(e).m_amplitudeModulation).m_extrapolationStrategy, n.value) << n.name;
    }

    // Keyframes stay in document order; one that cannot be read fails the curve and the note.
    const EffectPtr back = note(
        R"("amplitude":{"keyframes":[{"position":1,"value":1},{"position":0,"value":0}]})");
    ASSERT_TRUE(back);
    EXPECT_EQ(Curve(pn(back).m_amplitudeModulation).m_keyframes[0].m_time, 1.0);
    for (const char* bad : {R"([{"position":0,"value":0},{"position":1,"value":1},{"position":2}])",
                            R"([{"position":0,"value":"0"}])", R"([null])", R"([3])", "true",
                            R"([{"value":1,"slope":0}])"}) {
        EXPECT_FALSE(note(std::string(R"("amplitude":{"keyframes":)") + bad + "}")) << bad;
        EXPECT_FALSE(note(std::string(R"("pitch":{"keyframes":)") + bad + "}")) << bad;
    }
    const auto kept = MelodyNotes(
        R"({"notes":[{"length":1},{"amplitude":{"keyframes":[{"position":0}]}},{"length":2}]})");
    EXPECT_EQ(kept.size(), 2u);
}

TEST(HapsV6Reader, PeriodicAmplitude)
{
    const auto signal = [](const std::string& keys) -> std::optional<PeriodicSignal> {
        const auto n = MelodyNotes(R"({"notes":[{"amplitude":{)" + keys + "}}]}");
        if (n.empty())
            return std::nullopt;
        return dynamic_cast<const PeriodicSignal&>(*Effect(n[0]).m_amplitudeModulation);
    };
    const auto plain = signal(R"("amplitude":0.5,"period_length":0.01)");
    ASSERT_TRUE(plain);
    EXPECT_DOUBLE_EQ(plain->m_frequency, 100.0);
    EXPECT_EQ(plain->m_signalType, SignalConstant);
    EXPECT_EQ(plain->m_amplitude, 0.5);
    EXPECT_EQ(plain->m_phase, 0.0);
    EXPECT_EQ(plain->m_verticalOffset, 0.0);
    const auto sine = signal(R"("amplitude":0.5,"period_length":0.01,"waveform":"Sine",
                                "phase":"x","vertical_offset":0.2)");
    ASSERT_TRUE(sine);
    EXPECT_EQ(sine->m_signalType, SignalSine);
    EXPECT_EQ(sine->m_verticalOffset, 0.2);
    EXPECT_EQ(signal(R"("amplitude":1,"period_length":1,"waveform":"sine")")->m_signalType,
              SignalConstant);
    EXPECT_EQ(signal(R"("amplitude":1,"period_length":1,"waveform":"SawToothDown")")->m_signalType,
              SignalSawToothDown);
    // A missing amplitude or period leaves the note out; so does a period that gives no positive
    // finite frequency.
    for (const char* bad : {R"("period_length":0.01)", R"("amplitude":1,"period_length":"1")",
                            R"("amplitude":1,"period_length":null)",
                            R"("amplitude":1,"period_length":0)",
                            R"("amplitude":1,"period_length":-0.5)",
                            R"("amplitude":1,"period_length":1e-320)"})
        EXPECT_FALSE(signal(bad)) << bad;
}

TEST(HapsV6Reader, Stiffness)
{
    const auto stiffness = [](const std::string& value) {
        HMaterial m;
        EXPECT_EQ(Read(R"({"version":"6","stiffness":)" + value + "}", m), 0) << value;
        return m.m_stiffness;
    };
    const auto s = stiffness(
        R"({"gain":0.5,"interpolation_function":"Cubic","keyframes":[{"position":0,"value":2}]})");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->m_gain, 0.5);
    EXPECT_FALSE(s->m_loop);
    const Note& note = s->m_melodies.at(0).m_notes.at(0);
    EXPECT_EQ(note.m_gain, 1.0);
    const AnimationCurve& curve = Curve(Effect(note).m_amplitudeModulation);
    EXPECT_EQ(curve.m_extrapolationStrategy, InterpolationCubic);
    EXPECT_EQ(curve.m_keyframes.at(0).m_value, 2.0); // not mapped
    EXPECT_EQ(stiffness(R"({"gain":"x","keyframes":[]})")->m_gain, 1.0);
    // Not an object: a curve without keyframes.
    const auto odd = stiffness("7");
    ASSERT_TRUE(odd);
    EXPECT_TRUE(Curve(Effect(odd->m_melodies.at(0).m_notes.at(0)).m_amplitudeModulation)
                    .m_keyframes.empty());
    EXPECT_FALSE(stiffness(R"({"keyframes":[{"position":0}]})"));
    EXPECT_FALSE(stiffness(R"({"gain":2,"keyframes":[1]})"));
    EXPECT_FALSE(stiffness("{}"));
}

TEST(HapsV6Reader, NameTables)
{
    int v = 42;
    EXPECT_TRUE(FindNameValue(signalTypeNames, "SawToothUp", v));
    EXPECT_EQ(v, SignalSawToothUp);
    EXPECT_TRUE(FindNameValue(transientTypeNames, "Unknown", v));
    EXPECT_EQ(v, TransientUnknown);
    EXPECT_FALSE(FindNameValue(interpolationTypeNames, "linear", v));
    EXPECT_EQ(v, TransientUnknown);
    EXPECT_EQ(signalTypeNames.size(), 7u);
    for (const auto* table : {&signalTypeNames, &interpolationTypeNames, &transientTypeNames}) {
        for (const auto& [name, value] : *table) {
            ASSERT_TRUE(FindValueName(*table, value));
            EXPECT_EQ(*FindValueName(*table, value), name);
        }
    }
    EXPECT_FALSE(FindValueName(interpolationTypeNames, 5));
}

} // namespace
