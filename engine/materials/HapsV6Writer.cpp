/*
 * Turns an HMaterial into version-6 JSON text with snake_case keys, in the shapes HapsV6Reader
 * reads. WriteMaterialV6 writes the header, each perception through WritePerceptionV6, and the
 * stiffness as one keyframed curve. A perception's melody 0 becomes "transients" and the rest
 * become "melodies". Pitches are normalised onto the fixed range kPitchMinimumV6 to
 * kPitchMaximumV6. Periodic pitches, notes of the wrong kind, units and the HD flag are left out.
 */
#include "engine/materials/HapsV6Writer.h"

#include "engine/materials/AnimationCurve.h"
#include "engine/materials/HapsNameTables.h"
#include "engine/materials/HapsV6Reader.h"
#include "engine/materials/ParametricNote.h"
#include "engine/materials/PeriodicSignal.h"
#include "engine/materials/Transient.h"

#include <algorithm>

namespace Pellora::HapticRenderer {

namespace {

using Json = nlohmann::json;

// Sets key to the name of value in table; leaves the key out when no name has that value.
void WriteEnumName(Json& object, const char* key, const NameTable& table, int value)
{
    if (const std::string* name = FindValueName(table, value))
        object[key] = *name;
}

double NormalisePitch(double frequency, const PitchRange& range)
{
    // Inverse of the reader's MapPitch: with the range 0 to 1000 Hz, 250 Hz becomes 0.25.
    return (frequency - range.first) / (range.second - range.first);
}

Json WriteKeyframesV6(const AnimationCurve& curve, bool raw, const PitchRange& range)
{
    Json keyframes = Json::array();
    for (const Keyframe& key : curve.m_keyframes) {
        Json k = {{"position", key.m_time},
                  {"value", raw ? key.m_value : NormalisePitch(key.m_value, range)}};
        // Only the in slope is written, as "slope". The reader sets both slopes from that one
        // value, so the out slope is lost.
        if (key.m_inSlope)
            k["slope"] = *key.m_inSlope;
        keyframes.push_back(std::move(k));
    }
    return keyframes;
}

Json KeyframedObject(const AnimationCurve& curve, bool raw, const PitchRange& range)
{
    // The gain is always 1 here. The curve's before-first and after-last key modes are not
    // written; the reader sets both to 3.
    Json object = {{"gain", 1}, {"keyframes", WriteKeyframesV6(curve, raw, range)}};
    WriteEnumName(object, "interpolation_function", interpolationTypeNames,
                  curve.m_extrapolationStrategy);
    return object;
}

// One key is written as its bare value, in hertz on a pitch curve.
Json CurveValue(const AnimationCurve& curve, bool raw, const PitchRange& range)
{
    // A single key loses its time and slope. The reader takes a bare number as a one-key curve at
    // time 0, and on a pitch it skips the range mapping. So a 150 Hz key is written as 150, not
    // 0.15.
    if (curve.m_keyframes.size() == 1)
        return curve.m_keyframes[0].m_value;
    return KeyframedObject(curve, raw, range);
}

Json PeriodicValue(const PeriodicSignal& signal)
{
    // The period is the reciprocal of the frequency: 50 Hz gives 0.02, and the reader turns it
    // back into 1 / 0.02 = 50.
    Json object = {{"phase", signal.m_phase},
                   {"vertical_offset", signal.m_verticalOffset},
                   {"period_length", 1.0 / signal.m_frequency},
                   {"amplitude", signal.m_amplitude}};
    WriteEnumName(object, "waveform", signalTypeNames, signal.m_signalType);
    return object;
}

Json WriteNoteV6(const Note& note, const ParametricNote& effect, const PitchRange& range)
{
    // The note's priority is not written; the reader resets it to 1. An amplitude that is neither
    // keyframed nor periodic is left out.
    Json object = {{"length", note.m_length},
                   {"position", note.m_startingPoint},
                   {"m_gain", note.m_gain}};
    const ICurve* amplitude = effect.m_amplitudeModulation.get();
    if (const auto* curve = dynamic_cast<const AnimationCurve*>(amplitude))
        object["amplitude"] = CurveValue(*curve, true, range);
    else if (const auto* signal = dynamic_cast<const PeriodicSignal*>(amplitude))
        object["amplitude"] = PeriodicValue(*signal);
    // A periodic pitch has no version-6 form.
    if (const auto* curve = dynamic_cast<const AnimationCurve*>(effect.m_frequencyModulation.get()))
        object["pitch"] = CurveValue(*curve, false, range);
    return object;
}

// Parametric notes only; transients have no place outside melody 0.
Json WriteNotesV6(const Melody& melody, const PitchRange& range)
{
    Json notes = Json::array();
    for (const Note& note : melody.m_notes) {
        if (const auto* effect = dynamic_cast<const ParametricNote*>(note.m_hapticEffect.get()))
            notes.push_back(WriteNoteV6(note, *effect, range));
    }
    return notes;
}

// Melody 0 is the transient track and is written as "transients".
Json WriteMelodiesV6(const Perception& perception, const PitchRange& range)
{
    Json melodies = Json::array();
    // Starts at 1 because WriteTransientsV6 writes melody 0.
    for (std::size_t i = 1; i < perception.m_melodies.size(); ++i) {
        const Melody& melody = perception.m_melodies[i];
        melodies.push_back(Json{{"mute", melody.m_mute},
                                {"gain", melody.m_gain},
                                {"notes", WriteNotesV6(melody, range)}});
    }
    return melodies;
}

// The pitch of a transient assumes two cycles over its length, whatever its type.
Json WriteTransientsV6(const Melody& melody, const PitchRange& range)
{
    Json transients = Json::array();
    for (const Note& note : melody.m_notes) {
        const auto* transient = dynamic_cast<const Transient*>(note.m_hapticEffect.get());
        if (transient == nullptr)
            continue;
        // Pitch is taken as two cycles over the length, floored at the range minimum, whatever the
        // transient's type. A 0.022 s transient gives 2 / 0.022 ≈ 90.9 Hz, written as about
        // 0.0909.
        const double frequency = std::max(2.0 / note.m_length, range.first);
        Json object = {{"pitch", NormalisePitch(frequency, range)},
                       {"position", note.m_startingPoint},
                       {"amplitude", note.m_gain}};
        WriteEnumName(object, "type", transientTypeNames, transient->m_type);
        transients.push_back(std::move(object));
    }
    return transients;
}

Json WritePerceptionV6(const Perception& perception, const PitchRange& range)
{
    // Melody 0 is read unchecked, so the caller must pass a perception with at least one melody.
    // The frequency range is written, although the reader ignores it.
    return {{"loop", perception.m_loop},
            {"gain", perception.m_gain},
            {"frequency_range", {{"min", range.first}, {"max", range.second}}},
            {"transients", WriteTransientsV6(perception.m_melodies[0], range)},
            {"melodies", WriteMelodiesV6(perception, range)}};
}

// The stiffness curve: the amplitude of the first note of melody 0, when it is keyframed.
const AnimationCurve* StiffnessCurve(const Perception& stiffness, const Note*& note)
{
    if (stiffness.m_melodies.empty() || stiffness.m_melodies[0].m_notes.empty())
        return nullptr;
    // The note is set before the effect is checked, so it can be non-null when nullptr is
    // returned. The caller uses it only when a curve comes back.
    note = &stiffness.m_melodies[0].m_notes[0];
    const auto* effect = dynamic_cast<const ParametricNote*>(note->m_hapticEffect.get());
    if (effect == nullptr)
        return nullptr;
    return dynamic_cast<const AnimationCurve*>(effect->m_amplitudeModulation.get());
}

} // namespace

std::string WriteMaterialV6(const HMaterial& material)
{
    const PitchRange range(kPitchMinimumV6, kPitchMaximumV6);
    Json root = {{"version", "6"},
                 {"gain", material.m_gain},
                 {"description", material.m_description}};
    for (auto [key, slot] : {std::pair{"vibration", &material.m_vibration},
                             std::pair{"texture", &material.m_texture}}) {
        // A perception with no melodies is left out entirely, just like an absent one.
        if (*slot && !(*slot)->m_melodies.empty())
            root[key] = WritePerceptionV6(**slot, range);
    }
    if (material.m_stiffness) {
        const Note* note = nullptr;
        // Only the first note's keyframed amplitude is written. A stiffness without one is left
        // out, and the perception's loop, gain and other notes are lost.
        if (const AnimationCurve* curve = StiffnessCurve(*material.m_stiffness, note)) {
            // The gain written is the note's; the reader puts it on the perception.
            Json stiffness = KeyframedObject(*curve, true, range);
            stiffness["gain"] = note->m_gain;
            root["stiffness"] = std::move(stiffness);
        }
    }
    // Bytes of a description that are not UTF-8 are written as U+FFFD, as the version-5 writer does.
    return root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string SerializeHapsV6(const HMaterial& material)
{
    // Returns the same text as WriteMaterialV6, which already produces the dumped string.
    return WriteMaterialV6(material);
}

} // namespace Pellora::HapticRenderer
