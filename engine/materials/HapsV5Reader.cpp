/*
 * Reads a version-5 material document into an HMaterial. It resets the header values to their
 * version-5 defaults, reads the three perceptions, and then checks the header keys. Below the
 * header the reader is lenient: a perception, melody, keyframe or effect that cannot be read is
 * dropped and the rest is kept, and a key of the wrong type keeps its default. The kind of an
 * effect or curve is told from which keys it holds rather than from a type tag. Effects and curves
 * are built as shared objects.
 */
#include "engine/materials/HapsV5Reader.h"

#include "engine/materials/JsonRead.h"

#include <memory>
#include <optional>
#include <utility>

namespace Pellora::HapticRenderer {

namespace {

using nlohmann::json;
using JsonRead::Member;

// Where a key is absent, the kind checks see null, which has no kind.
const json& MemberOrNull(const json& object, const char* key)
{
    static const json kNull;
    const json* member = Member(object, key);
    return member != nullptr ? *member : kNull;
}

// The keys below keep the field as it was when absent or of the wrong type.
void KeyDouble(const json& object, const char* key, double& field)
{
    if (const json* v = Member(object, key))
        JsonRead::ReadDouble(*v, field);
}

void KeyInt(const json& object, const char* key, int& field)
{
    if (const json* v = Member(object, key))
        JsonRead::ReadInt(*v, field);
}

void KeyCode(const json& object, const char* key, int& field)
{
    if (const json* v = Member(object, key))
        JsonRead::ReadCode(*v, field);
}

void KeyFlag(const json& object, const char* key, bool& field)
{
    // Any non-zero integer counts as set, so 2 gives true; a failed read keeps the field.
    int flag = 0;
    if (const json* v = Member(object, key); v != nullptr && JsonRead::ReadInt(*v, flag))
        field = flag != 0;
}

// The mute switch is a number, so a boolean counts as a wrong type here.
void KeyMute(const json& object, const char* key, bool& field)
{
    double mute = 0.0;
    // For example, 0.5 mutes the melody and 0 unmutes it.
    if (const json* v = Member(object, key); v != nullptr && JsonRead::ReadDouble(*v, mute))
        field = mute != 0.0;
}

void KeySlope(const json& object, const char* key, std::optional<double>& field)
{
    double slope = 0.0;
    // The optional is set only when the number reads, so an absent slope stays empty rather than
    // becoming 0.
    if (const json* v = Member(object, key); v != nullptr && JsonRead::ReadDouble(*v, slope))
        field = slope;
}

void ReadPerceptionKey(const json& document, const char* key, std::optional<Perception>& slot,
                       bool firstMelodyIsTransientTrack)
{
    const json* value = Member(document, key);
    if (value == nullptr)
        return;
    // The perception is read into a local so the slot receives only a complete one. On failure the
    // slot stays as ReadMaterialV5 reset it, absent.
    Perception perception;
    if (ReadPerceptionV5(*value, perception, firstMelodyIsTransientTrack) == 0)
        slot = std::move(perception);
}

// A header key that is present and non-empty must have its kind; false rejects the document.
template <typename Read>
bool ReadHeaderKey(const json& document, const char* key, Read read)
{
    const json* value = Member(document, key);
    // An absent or empty key keeps the default set by ReadMaterialV5; only a present value of the
    // wrong kind makes this false.
    if (value == nullptr || !JsonRead::IsNonEmpty(*value))
        return true;
    return read(*value);
}

// A curve of either kind, or none when it has no kind or its reader fails.
CurvePtr ReadAnyCurve(const json& value)
{
    // An animation curve wins when both key sets are present, following the order in
    // GetCurveKindV5.
    switch (GetCurveKindV5(value)) {
    case CurveAnimationCurve: {
        auto curve = std::make_shared<AnimationCurve>();
        if (ReadAnimationCurveV5(value, *curve) == 0)
            return curve;
        break;
    }
    case CurvePeriodicSignal: {
        auto signal = std::make_shared<PeriodicSignal>();
        if (ReadPeriodicSignalV5(value, *signal) == 0)
            return signal;
        break;
    }
    default:
        break;
    }
    return nullptr;
}

} // namespace

int ReadMaterialV5(const json& document, HMaterial& material)
{
    // Unlike Reset, the version-5 default turns the HD flag off. A document without m_HDFlag
    // therefore plays without HD unless the caller's mode forces it on.
    material.m_version = "5";
    material.m_description.clear();
    material.m_time_unit = 0;
    material.m_length_unit = Metres;
    material.m_gain = 1.0;
    material.m_HDFlag = false;
    material.m_vibration.reset();
    material.m_texture.reset();
    material.m_stiffness.reset();

    // Vibration and stiffness keep their first melody as the transient track; texture gets an
    // empty melody inserted ahead of its own.
    ReadPerceptionKey(document, "m_vibration", material.m_vibration, true);
    ReadPerceptionKey(document, "m_texture", material.m_texture, false);
    ReadPerceptionKey(document, "m_stiffness", material.m_stiffness, true);

    // The header is read after the perceptions, so a rejected header still returns -1 with the
    // perceptions already stored in the material. The chain stops at the first failing key; for
    // example, a string m_gain leaves m_HDFlag at its default.
    const bool headerRead =
        ReadHeaderKey(document, "m_version",
                      [&](const json& v) { return JsonRead::ReadString(v, material.m_version); }) &&
        ReadHeaderKey(document, "m_description",
                      [&](const json& v) { return JsonRead::ReadString(v, material.m_description); }) &&
        ReadHeaderKey(document, "m_time_unit",
                      [&](const json& v) { return JsonRead::ReadInt(v, material.m_time_unit); }) &&
        ReadHeaderKey(document, "m_length_unit",
                      [&](const json& v) { return JsonRead::ReadInt(v, material.m_length_unit); }) &&
        ReadHeaderKey(document, "m_gain",
                      [&](const json& v) { return JsonRead::ReadDouble(v, material.m_gain); }) &&
        ReadHeaderKey(document, "m_HDFlag", [&](const json& v) {
            int flag = 0;
            if (!JsonRead::ReadInt(v, flag))
                return false;
            material.m_HDFlag = flag != 0;
            return true;
        });
    return headerRead ? 0 : -1;
}

int ReadPerceptionV5(const json& value, Perception& perception, bool firstMelodyIsTransientTrack)
{
    const json* melodies = Member(value, "m_melodies");
    if (melodies == nullptr || !JsonRead::IsNonEmpty(*melodies))
        return -1;

    // The perception is reset only after m_melodies is found, so a rejected one leaves the
    // caller's object as it was.
    perception = Perception();
    KeyFlag(value, "m_loop", perception.m_loop);
    KeyDouble(value, "m_maximum", perception.m_maximum);
    KeyDouble(value, "m_gain", perception.m_gain);
    KeyInt(value, "m_signalEvaluationMethod", perception.m_signalEvaluationMethod);

    // Texture has no transient track: its melody 0 stays empty.
    if (!firstMelodyIsTransientTrack)
        perception.m_melodies.emplace_back();
    // Melodies that fail to read are skipped and later ones move down. For vibration and
    // stiffness, index 0 is then the first readable melody.
    for (const json& element : *melodies) {
        Melody melody;
        if (ReadMelodyV5(element, melody) == 0)
            perception.m_melodies.push_back(std::move(melody));
    }
    return 0;
}

int ReadMelodyV5(const json& value, Melody& melody)
{
    // A null melody is refused, and ReadPerceptionV5 then skips it.
    if (value.is_null())
        return -1;
    melody = Melody();
    KeyDouble(value, "m_gain", melody.m_gain);
    KeyMute(value, "m_mute", melody.m_mute);

    const json* notes = Member(value, "m_notes");
    if (notes == nullptr)
        return -1;
    // Null notes are skipped, but any other non-object note rejects the whole melody.
    for (const json& element : *notes) {
        if (element.is_null())
            continue;
        if (!element.is_object())
            return -1;
        // ReadNoteV5's return value can be ignored because the element is already known to be an
        // object.
        Note note(0.0, 1.0, nullptr, 1);
        ReadNoteV5(element, note);
        melody.m_notes.push_back(std::move(note));
    }
    return 0;
}

int ReadNoteV5(const json& value, Note& note)
{
    // Defaults are set before the object check, so even a refused note comes out in a known state.
    note.m_startingPoint = 0.0;
    note.m_length = 1.0;
    note.m_priority = 1;
    note.m_gain = 1.0;
    note.m_hapticEffect.reset();
    if (!value.is_object())
        return -1;

    KeyDouble(value, "m_length", note.m_length);
    KeyDouble(value, "m_startingPoint", note.m_startingPoint);
    KeyInt(value, "m_priority", note.m_priority);
    KeyDouble(value, "m_gain", note.m_gain);

    const json& effect = MemberOrNull(value, "m_hapticEffect");
    switch (GetEffectKindV5(effect)) {
    case EffectTransient: {
        // A failed effect read leaves the note without an effect; the note itself is still kept.
        auto transient = std::make_shared<Transient>(TransientSimple);
        if (ReadTransientV5(effect, *transient) == 0)
            note.m_hapticEffect = std::move(transient);
        break;
    }
    case EffectParametricNote: {
        auto parametric = std::make_shared<ParametricNote>();
        if (ReadParametricNoteV5(effect, *parametric) == 0)
            note.m_hapticEffect = std::move(parametric);
        break;
    }
    default:
        break;
    }
    return 0;
}

int ReadTransientV5(const json& value, Transient& transient)
{
    if (value.is_null())
        return -1;
    transient.m_type = TransientSimple;
    // A present m_type that is not a readable code rejects the transient, so the note gets no
    // effect. An absent m_type means a simple transient.
    if (const json* type = Member(value, "m_type"))
        return JsonRead::ReadCode(*type, transient.m_type) ? 0 : -1;
    return 0;
}

int ReadParametricNoteV5(const json& value, ParametricNote& effect)
{
    if (value.is_null())
        return -1;
    // The amplitude accepts either curve kind; a missing or unrecognised value gives no amplitude
    // curve.
    effect.m_amplitudeModulation = ReadAnyCurve(MemberOrNull(value, "m_amplitudeModulation"));

    effect.m_frequencyModulation.reset();
    const json& frequency = MemberOrNull(value, "m_frequencyModulation");
    // The frequency takes only an animation curve, and the carrier takes only a periodic signal. A
    // curve of the other kind is ignored and the field stays empty; for example, a frequency given
    // with m_signalType is dropped.
    if (GetCurveKindV5(frequency) == CurveAnimationCurve) {
        auto curve = std::make_shared<AnimationCurve>();
        if (ReadAnimationCurveV5(frequency, *curve) == 0)
            effect.m_frequencyModulation = std::move(curve);
    }

    effect.m_underlyingSignal.reset();
    const json& carrier = MemberOrNull(value, "m_underlyingSignal");
    if (GetCurveKindV5(carrier) == CurvePeriodicSignal) {
        // The carrier is read into a plain value rather than a shared object and is copied into
        // the field only after a successful read.
        PeriodicSignal signal;
        if (ReadPeriodicSignalV5(carrier, signal) == 0)
            effect.m_underlyingSignal = signal;
    }
    return 0;
}

int ReadAnimationCurveV5(const json& value, AnimationCurve& curve)
{
    if (value.is_null())
        return -1;
    curve.m_keyframes.clear();
    curve.m_beforeFirstKeyMode = 3;
    curve.m_afterLastKeyMode = 3;
    curve.m_extrapolationStrategy = InterpolationLinear;
    // An unreadable strategy keeps the linear default.
    KeyCode(value, "m_extrapolationStrategy", curve.m_extrapolationStrategy);

    const json* keyframes = Member(value, "m_keyframes");
    // A missing m_keyframes refuses the curve, but an empty list gives a curve with no keyframes.
    // Null elements are skipped.
    if (keyframes == nullptr)
        return -1;
    for (const json& element : *keyframes) {
        Keyframe key;
        if (ReadKeyframeV5(element, key) == 0)
            curve.m_keyframes.push_back(key);
    }
    return 0;
}

int ReadKeyframeV5(const json& value, Keyframe& keyframe)
{
    if (value.is_null())
        return -1;
    // Each missing key keeps its Keyframe() default.
    keyframe = Keyframe();
    KeyDouble(value, "m_time", keyframe.m_time);
    KeyDouble(value, "m_value", keyframe.m_value);
    KeySlope(value, "m_inSlope", keyframe.m_inSlope);
    KeySlope(value, "m_outSlope", keyframe.m_outSlope);
    return 0;
}

int ReadPeriodicSignalV5(const json& value, PeriodicSignal& signal)
{
    if (value.is_null())
        return -1;
    // Without keys, the result is a constant signal with amplitude 0, offset 0 and frequency 1.
    signal.m_signalType = SignalConstant;
    signal.m_phase = 0.0;
    signal.m_amplitude = 0.0;
    signal.m_verticalOffset = 0.0;
    signal.m_frequency = 1.0;
    KeyCode(value, "m_signalType", signal.m_signalType);
    KeyDouble(value, "m_phase", signal.m_phase);
    KeyDouble(value, "m_amplitude", signal.m_amplitude);
    KeyDouble(value, "m_verticalOffset", signal.m_verticalOffset);
    KeyDouble(value, "m_frequency", signal.m_frequency);
    return 0;
}

EffectType GetEffectKindV5(const json& value)
{
    // m_type is checked first, so an object holding both m_type and m_amplitudeModulation counts
    // as a transient.
    if (Member(value, "m_type") != nullptr)
        return EffectTransient;
    if (Member(value, "m_amplitudeModulation") != nullptr)
        return EffectParametricNote;
    return EffectNone;
}

CurveType GetCurveKindV5(const json& value)
{
    if (Member(value, "m_keyframes") != nullptr)
        return CurveAnimationCurve;
    if (Member(value, "m_signalType") != nullptr)
        return CurvePeriodicSignal;
    return CurveNone;
}

} // namespace Pellora::HapticRenderer
