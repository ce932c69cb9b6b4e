/*
 * Turns an HMaterial into a version-5 JSON tree and text. WriteMaterialV5 writes the header keys
 * and sends each perception to WritePerception or WriteStiffness. WriteMelodiesV5 writes each
 * melody's notes as either transient or parametric notes, and WriteKeyframesV5 writes the keys of
 * each keyframed curve. Notes whose effect does not fit their melody, and curves that are not
 * keyframed, are left out instead of failing, so every material produces a document.
 */
#include "engine/materials/HapsV5Writer.h"

#include "engine/materials/ParametricNote.h"

namespace Pellora::HapticRenderer {

namespace {

using nlohmann::json;

// Flags are written as the integers 0 and 1, not as JSON booleans.
int FlagValue(bool flag)
{
    return flag ? 1 : 0;
}

// What an absent perception, or one that this format cannot express, is written as.
json AbsentPerception()
{
    return json{{"m_loop", 0},
                {"m_gain", 1.0},
                {"m_maximum", 1.0},
                {"m_signalEvaluationMethod", 3},
                {"m_melodies", json::array()}};
}

json PerceptionHeader(const Perception& perception)
{
    return json{{"m_loop", FlagValue(perception.m_loop)},
                {"m_gain", perception.m_gain},
                {"m_maximum", perception.m_maximum},
                {"m_signalEvaluationMethod", perception.m_signalEvaluationMethod}};
}

json WritePerception(const std::optional<Perception>& perception, bool firstMelodyIsTransientTrack)
{
    // A perception with no melodies takes the same fixed form as a missing one, so its loop, gain
    // and maximum are lost.
    if (!perception || perception->m_melodies.empty())
        return AbsentPerception();
    json object = PerceptionHeader(*perception);
    object["m_melodies"] = WriteMelodiesV5(*perception, firstMelodyIsTransientTrack);
    return object;
}

// Only keyframed curves have a form in this writer. A null curve or any other curve type gives
// nullptr, and callers then leave that curve out.
const AnimationCurve* Keyframed(const CurvePtr& curve)
{
    if (!curve || curve->GetType() != CurveAnimationCurve)
        return nullptr;
    return static_cast<const AnimationCurve*>(curve.get());
}

// The strategy written is the one passed in, not the curve's own m_extrapolationStrategy.
// Parametric notes pass 0 and the stiffness passes 1.
json CurveObject(const AnimationCurve& curve, int extrapolationStrategy)
{
    return json{{"m_extrapolationStrategy", extrapolationStrategy},
                {"m_keyframes", WriteKeyframesV5(curve)}};
}

// The keyframed envelope of the stiffness's first note, when that note has one.
const AnimationCurve* StiffnessEnvelope(const std::optional<Perception>& stiffness)
{
    if (!stiffness || stiffness->m_melodies.empty() || stiffness->m_melodies[0].m_notes.empty())
        return nullptr;
    const EffectPtr& effect = stiffness->m_melodies[0].m_notes[0].m_hapticEffect;
    if (!effect || effect->GetType() != EffectParametricNote)
        return nullptr;
    return Keyframed(static_cast<const ParametricNote&>(*effect).m_amplitudeModulation);
}

// Only the envelope survives. The perception's header keys are kept, but the note is rebuilt with
// fixed start 0, length 1, priority 1 and gain 1. Every other melody and note is dropped.
json WriteStiffness(const std::optional<Perception>& stiffness)
{
    const AnimationCurve* envelope = StiffnessEnvelope(stiffness);
    if (envelope == nullptr)
        return AbsentPerception();
    json note{{"m_startingPoint", 0},
              {"m_length", 1},
              {"m_priority", 1},
              {"m_gain", 1},
              {"m_hapticEffect", {{"m_amplitudeModulation", CurveObject(*envelope, 1)}}}};
    json melody{{"m_gain", 1.0}, {"m_mute", 0}, {"m_notes", json::array({std::move(note)})}};
    json object = PerceptionHeader(*stiffness);
    object["m_melodies"] = json::array({std::move(melody)});
    return object;
}

} // namespace

std::string SerializeHapsV5(const HMaterial& material)
{
    // An indent of -1 gives compact text. ensure_ascii false keeps non-ASCII characters as UTF-8,
    // and the replace handler substitutes invalid bytes instead of throwing.
    return WriteMaterialV5(material).dump(-1, ' ', false, json::error_handler_t::replace);
}

json WriteMaterialV5(const HMaterial& material)
{
    // Vibration treats its first melody as the transient track, texture does not, and stiffness
    // takes its own single-note form.
    return json{{"m_version", "5"},
                {"m_description", material.m_description},
                {"m_gain", material.m_gain},
                {"m_HDFlag", FlagValue(material.m_HDFlag)},
                {"m_time_unit", material.m_time_unit},
                {"m_length_unit", material.m_length_unit},
                {"m_vibration", WritePerception(material.m_vibration, true)},
                {"m_texture", WritePerception(material.m_texture, false)},
                {"m_stiffness", WriteStiffness(material.m_stiffness)}};
}

json WriteMelodiesV5(const Perception& perception, bool firstMelodyIsTransientTrack)
{
    json melodies = json::array();
    for (std::size_t i = 0; i < perception.m_melodies.size(); ++i) {
        const Melody& melody = perception.m_melodies[i];
        // For example, with three vibration melodies, melody 0 gets transient notes and melodies 1
        // and 2 get parametric notes.
        const bool transientTrack = firstMelodyIsTransientTrack && i == 0;
        melodies.push_back({{"m_mute", FlagValue(melody.m_mute)},
                            {"m_gain", melody.m_gain},
                            {"m_notes", transientTrack ? WriteTransientNotesV5(melody)
                                                       : WriteParametricNotesV5(melody)}});
    }
    return melodies;
}

json WriteTransientNotesV5(const Melody& melody)
{
    json notes = json::array();
    for (const Note& note : melody.m_notes) {
        // Non-transient notes in the transient track are skipped. Length 0.022, priority 0 and
        // m_type 0 are fixed, so only each transient's start and gain are kept.
        if (!note.m_hapticEffect || note.m_hapticEffect->GetType() != EffectTransient)
            continue;
        notes.push_back({{"m_startingPoint", note.m_startingPoint},
                         {"m_length", 0.022},
                         {"m_priority", 0},
                         {"m_gain", note.m_gain},
                         {"m_hapticEffect", {{"m_type", 0}}}});
    }
    return notes;
}

json WriteParametricNotesV5(const Melody& melody)
{
    json notes = json::array();
    for (const Note& note : melody.m_notes) {
        // A note whose effect is not a parametric note is skipped. The note's own priority is not
        // written; each note gets 1.
        if (!note.m_hapticEffect || note.m_hapticEffect->GetType() != EffectParametricNote)
            continue;
        const auto& effect = static_cast<const ParametricNote&>(*note.m_hapticEffect);
        json object{{"m_startingPoint", note.m_startingPoint},
                    {"m_length", note.m_length},
                    {"m_priority", 1},
                    {"m_gain", note.m_gain}};
        json effectObject = json::object();
        if (const AnimationCurve* amplitude = Keyframed(effect.m_amplitudeModulation))
            effectObject["m_amplitudeModulation"] = CurveObject(*amplitude, 0);
        if (const AnimationCurve* frequency = Keyframed(effect.m_frequencyModulation))
            effectObject["m_frequencyModulation"] = CurveObject(*frequency, 0);
        // When neither curve is keyframed, the note has no m_hapticEffect key at all.
        if (!effectObject.empty())
            object["m_hapticEffect"] = std::move(effectObject);
        notes.push_back(std::move(object));
    }
    return notes;
}

json WriteKeyframesV5(const AnimationCurve& curve)
{
    json keys = json::array();
    for (const Keyframe& key : curve.m_keyframes) {
        json object{{"m_time", key.m_time}, {"m_value", key.m_value}};
        // The two slopes are written independently, so a key may carry an in slope without an out
        // slope.
        if (key.m_inSlope)
            object["m_inSlope"] = *key.m_inSlope;
        if (key.m_outSlope)
            object["m_outSlope"] = *key.m_outSlope;
        keys.push_back(std::move(object));
    }
    return keys;
}

} // namespace Pellora::HapticRenderer
