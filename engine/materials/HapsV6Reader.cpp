#include "engine/materials/HapsV6Reader.h"

#include "engine/materials/AnimationCurve.h"
#include "engine/materials/HapsNameTables.h"
#include "engine/materials/JsonRead.h"
#include "engine/materials/ParametricNote.h"
#include "engine/materials/PeriodicSignal.h"
#include "engine/materials/Transient.h"

#include <cmath>
#include <memory>
#include <string>

namespace Pellora::HapticRenderer {

namespace {

using Json = nlohmann::json;
using JsonRead::IsNonEmpty;
using JsonRead::ReadDouble;

// Outcome of reading one element. Raised stands for an element that is not a JSON object where
// one is required: the list holding it stops there, and an owner further up decides what survives.
enum class Outcome { Read, Failed, Raised };

// Kind of a curve value ("amplitude" or "pitch" of a note): the `CurveType` values, plus 2.
enum CurveKind : int {
    KindUnusable = -1,
    KindPeriodic = CurvePeriodicSignal,
    KindKeyframed = CurveAnimationCurve,
    KindConstant = 2,
};

constexpr double kTransientLength = 0.022; // seconds, when no usable pitch gives one

// The member when it is present: neither absent, null, nor an empty list or object.
const Json* Present(const Json& object, const char* key)
{
    const Json* member = JsonRead::Member(object, key);
    return member != nullptr && IsNonEmpty(*member) ? member : nullptr;
}

// A present number into out; absent or of a wrong type leaves out as it was.
void ReadOptionalDouble(const Json& object, const char* key, double& out)
{
    if (const Json* v = Present(object, key))
        ReadDouble(*v, out);
}

// A required number: false when absent, empty or of a wrong type.
bool ReadRequiredDouble(const Json& object, const char* key, double& out)
{
    const Json* v = JsonRead::Member(object, key);
    return v != nullptr && ReadDouble(*v, out);
}

// A present name of the table into value; an unknown name or a wrong type changes nothing.
void ReadEnumName(const Json& object, const char* key, const NameTable& table, int& value)
{
    const Json* v = Present(object, key);
    if (v != nullptr && v->is_string())
        FindNameValue(table, v->get_ref<const std::string&>(), value);
}

double MapPitch(double normalised, const PitchRange& range)
{
    return range.first + normalised * (range.second - range.first);
}

std::shared_ptr<AnimationCurve> ConstantCurve(double value)
{
    auto curve = std::make_shared<AnimationCurve>();
    curve->m_keyframes.emplace_back(0.0, value);
    return curve;
}

Outcome ReadKeyframeV6(const Json& value, Keyframe& key, bool raw, const PitchRange& range)
{
    key = Keyframe();
    if (value.is_null())
        return Outcome::Failed;
    if (!value.is_object())
        return Outcome::Raised;
    if (!ReadRequiredDouble(value, "position", key.m_time) ||
        !ReadRequiredDouble(value, "value", key.m_value))
        return Outcome::Failed;
    if (!raw)
        key.m_value = MapPitch(key.m_value, range);
    double slope = 0.0;
    if (const Json* s = Present(value, "slope"); s != nullptr && ReadDouble(*s, slope)) {
        key.m_inSlope = slope;
        key.m_outSlope = slope;
    }
    return Outcome::Read;
}

// A value that is not an object reads as a curve without keys. Errors of keyframes stay here.
bool ReadCurveV6(const Json& value, AnimationCurve& curve, bool raw, const PitchRange& range)
{
    curve.m_keyframes.clear();
    curve.m_beforeFirstKeyMode = 3;
    curve.m_afterLastKeyMode = 3;
    curve.m_extrapolationStrategy = InterpolationLinear;
    if (value.is_null())
        return false;
    ReadEnumName(value, "interpolation_function", interpolationTypeNames,
                 curve.m_extrapolationStrategy);
    if (const Json* keyframes = Present(value, "keyframes")) {
        Keyframe key;
        for (const Json& element : *keyframes) {
            if (ReadKeyframeV6(element, key, raw, range) != Outcome::Read)
                return false;
            curve.m_keyframes.push_back(key);
        }
    }
    return true;
}

bool ReadPeriodicSignalV6(const Json& value, PeriodicSignal& signal)
{
    signal = PeriodicSignal();
    signal.m_signalType = SignalConstant;
    if (value.is_null())
        return false;
    double periodLength = 0.0;
    if (!ReadRequiredDouble(value, "amplitude", signal.m_amplitude) ||
        !ReadRequiredDouble(value, "period_length", periodLength))
        return false;
    // A period that gives no positive finite frequency counts as a missing one.
    const double frequency = 1.0 / periodLength;
    if (!(periodLength > 0.0) || !std::isfinite(frequency))
        return false;
    signal.m_frequency = frequency;
    ReadEnumName(value, "waveform", signalTypeNames, signal.m_signalType);
    ReadOptionalDouble(value, "phase", signal.m_phase);
    ReadOptionalDouble(value, "vertical_offset", signal.m_verticalOffset);
    return true;
}

int GetCurveKindV6(const Json& value)
{
    if (value.is_object()) {
        if (value.contains("keyframes"))
            return KindKeyframed;
        if (value.contains("period_length"))
            return KindPeriodic;
        return KindUnusable;
    }
    return value.is_number() ? KindConstant : KindUnusable;
}

void ResetNote(Note& note, double length)
{
    note.m_startingPoint = 0.0;
    note.m_length = length;
    note.m_priority = 1;
    note.m_gain = 1.0;
    note.m_hapticEffect.reset();
}

Outcome ReadNoteV6(const Json& value, Note& note, const PitchRange& range)
{
    ResetNote(note, 1.0);
    if (value.is_null())
        return Outcome::Failed;
    if (!value.is_object())
        return Outcome::Raised;
    if (const Json* v = Present(value, "length"); v != nullptr && !ReadDouble(*v, note.m_length))
        return Outcome::Failed;
    if (const Json* v = Present(value, "position");
        v != nullptr && !ReadDouble(*v, note.m_startingPoint))
        return Outcome::Failed;
    ReadOptionalDouble(value, "m_gain", note.m_gain);
    // A number mutes; a boolean does not.
    double mute = 0.0;
    if (const Json* v = Present(value, "mute"); v != nullptr && ReadDouble(*v, mute) && mute != 0.0)
        note.m_gain = 0.0;

    auto effect = std::make_shared<ParametricNote>();
    if (const Json* amplitude = Present(value, "amplitude")) {
        switch (GetCurveKindV6(*amplitude)) {
        case KindKeyframed: {
            auto curve = std::make_shared<AnimationCurve>();
            if (!ReadCurveV6(*amplitude, *curve, true, range))
                return Outcome::Failed;
            effect->m_amplitudeModulation = std::move(curve);
            break;
        }
        case KindPeriodic: {
            auto signal = std::make_shared<PeriodicSignal>();
            if (!ReadPeriodicSignalV6(*amplitude, *signal))
                return Outcome::Failed;
            effect->m_amplitudeModulation = std::move(signal);
            break;
        }
        case KindConstant:
            effect->m_amplitudeModulation = ConstantCurve(amplitude->get<double>());
            break;
        default:
            return Outcome::Failed;
        }
    }
    if (const Json* pitch = Present(value, "pitch")) {
        switch (GetCurveKindV6(*pitch)) {
        case KindKeyframed: {
            auto curve = std::make_shared<AnimationCurve>();
            if (!ReadCurveV6(*pitch, *curve, false, range))
                return Outcome::Failed;
            effect->m_frequencyModulation = std::move(curve);
            break;
        }
        case KindPeriodic: // a periodic pitch is not supported
            return Outcome::Failed;
        case KindConstant: // already in hertz
            effect->m_frequencyModulation = ConstantCurve(pitch->get<double>());
            break;
        default: // unusable: the note goes without a pitch curve
            break;
        }
    }
    note.m_hapticEffect = std::move(effect);
    return Outcome::Read;
}

// A note error ends the list; the notes read so far stay.
bool ReadMelodyV6(const Json& value, Melody& melody, const PitchRange& range)
{
    melody = Melody();
    if (value.is_null())
        return false;
    ReadOptionalDouble(value, "gain", melody.m_gain);
    double mute = 0.0;
    if (const Json* v = Present(value, "mute"); v != nullptr && ReadDouble(*v, mute))
        melody.m_mute = mute != 0.0;
    if (const Json* notes = Present(value, "notes")) {
        Note note(0.0, 1.0, nullptr, 1);
        for (const Json& element : *notes) {
            const Outcome outcome = ReadNoteV6(element, note, range);
            if (outcome == Outcome::Raised)
                break;
            if (outcome == Outcome::Read)
                melody.m_notes.push_back(note);
        }
    }
    return true;
}

Outcome ReadTransientV6(const Json& value, Note& note, const PitchRange& range)
{
    ResetNote(note, kTransientLength);
    if (value.is_null())
        return Outcome::Failed;
    if (!value.is_object())
        return Outcome::Raised;
    if (!ReadRequiredDouble(value, "position", note.m_startingPoint))
        return Outcome::Failed;
    ReadOptionalDouble(value, "amplitude", note.m_gain);
    int type = TransientSimple;
    if (const Json* v = Present(value, "type"))
        JsonRead::ReadInt(*v, type); // a wrong type keeps Simple
    note.m_hapticEffect = std::make_shared<Transient>(type);
    double pitch = 0.0;
    if (const Json* v = Present(value, "pitch"); v != nullptr && ReadDouble(*v, pitch)) {
        const double cycles = type == TransientDegressive ? 3.0 : 2.0;
        const double length = cycles / MapPitch(pitch, range);
        // A pitch of 0 or below (or one so small or large that the length is not a positive
        // finite time) would give an endless or backward note: it is taken as a wrong type.
        if (std::isfinite(length) && length > 0.0)
            note.m_length = length;
    }
    return Outcome::Read;
}

// Transients are placed by sorted insertion; one that overlaps its neighbours is dropped.
Outcome ReadTransientsV6(const Json& value, Melody& melody, const PitchRange& range)
{
    melody = Melody();
    if (value.is_null())
        return Outcome::Failed;
    Note note(0.0, kTransientLength, nullptr, 1);
    NotePlacer placer(melody);
    for (const Json& element : value) {
        const Outcome outcome = ReadTransientV6(element, note, range);
        if (outcome == Outcome::Raised)
            return Outcome::Raised;
        if (outcome == Outcome::Read)
            placer.Add(note.m_startingPoint, note);
    }
    placer.Finish();
    return Outcome::Read;
}

// A value that is not an object reads as a perception without keys. Melody 0 always exists after
// a read: the transients, or an empty melody when they are absent or cannot be read.
bool ReadPerceptionV6(const Json& value, Perception& perception)
{
    perception = Perception();
    if (value.is_null())
        return false;
    std::int32_t loop = 0;
    if (const Json* v = Present(value, "loop"); v != nullptr && JsonRead::ReadInt(*v, loop))
        perception.m_loop = loop != 0;
    ReadOptionalDouble(value, "gain", perception.m_gain);
    bool mute = false;
    if (const Json* v = Present(value, "mute"); v != nullptr && JsonRead::ReadBool(*v, mute) && mute)
        perception.m_gain = 0.0;
    // "frequency_range" is not applied: every pitch maps onto the fixed range.
    const PitchRange range(kPitchMinimumV6, kPitchMaximumV6);

    perception.m_melodies.emplace_back();
    if (const Json* transients = Present(value, "transients")) {
        if (ReadTransientsV6(*transients, perception.m_melodies[0], range) != Outcome::Read)
            perception.m_melodies[0] = Melody();
    }
    if (const Json* melodies = Present(value, "melodies")) {
        Melody melody;
        for (const Json& element : *melodies) {
            if (ReadMelodyV6(element, melody, range))
                perception.m_melodies.push_back(std::move(melody));
        }
    }
    return true;
}

// The stiffness is one keyframed curve: one melody holding one note of that amplitude.
void ReadStiffnessV6(const Json& value, HMaterial& material)
{
    Perception perception;
    if (const Json* gain = JsonRead::Member(value, "gain"))
        ReadDouble(*gain, perception.m_gain);
    auto curve = std::make_shared<AnimationCurve>();
    if (!ReadCurveV6(value, *curve, true, PitchRange(kPitchMinimumV6, kPitchMaximumV6)))
        return;
    auto effect = std::make_shared<ParametricNote>();
    effect->m_amplitudeModulation = std::move(curve);
    Melody melody;
    melody.m_notes.emplace_back(0.0, 1.0, std::move(effect), 1);
    perception.m_melodies.push_back(std::move(melody));
    material.m_stiffness = std::move(perception);
}

} // namespace

int ReadMaterialV6(const nlohmann::json& document, HMaterial& material)
{
    if (document.is_null())
        return -1;
    material.m_version = "6";
    material.m_description.clear();
    material.m_length_unit = Decimetres;
    material.m_time_unit = 0;
    material.m_gain = 1.0;
    material.m_HDFlag = false;
    material.m_vibration.reset();
    material.m_texture.reset();
    material.m_stiffness.reset();
    if (const Json* version = JsonRead::Member(document, "version"))
        JsonRead::ReadString(*version, material.m_version);

    for (auto [key, slot] : {std::pair{"vibration", &material.m_vibration},
                             std::pair{"texture", &material.m_texture}}) {
        if (const Json* value = Present(document, key)) {
            Perception perception;
            if (ReadPerceptionV6(*value, perception))
                *slot = std::move(perception);
        }
    }
    if (const Json* stiffness = Present(document, "stiffness"))
        ReadStiffnessV6(*stiffness, material);

    // Only these faults of the material's own keys reject the document.
    if (const Json* v = Present(document, "description"); v != nullptr &&
        !JsonRead::ReadString(*v, material.m_description))
        return -1;
    if (const Json* v = Present(document, "gain"); v != nullptr && !ReadDouble(*v, material.m_gain))
        return -1;
    if (const Json* tags = Present(document, "tags")) {
        for (const Json& tag : *tags) {
            if (!tag.is_string())
                return -1;
        }
    }
    return 0;
}

} // namespace Pellora::HapticRenderer
