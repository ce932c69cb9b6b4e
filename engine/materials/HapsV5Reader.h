#pragma once
// Reader of version-5 material documents. Lenient below the material: a wrong-typed key inside a
// perception keeps its field's starting value and an element that cannot be read is left out;
// only a wrong-typed header key of the material rejects the document. Nothing here throws.
#include "engine/materials/AnimationCurve.h"
#include "engine/materials/HMaterial.h"
#include "engine/materials/ParametricNote.h"
#include "engine/materials/PeriodicSignal.h"
#include "engine/materials/Transient.h"

#include <nlohmann/json.hpp>

namespace Pellora::HapticRenderer {

// 0 when the document was read, -1 when a header key has the wrong type (the perceptions and the
// header keys before it then stay in the material). Resets the material first.
int ReadMaterialV5(const nlohmann::json& document, HMaterial& material);

// Element readers: 0 when the element was read, -1 when it fails (the caller leaves it out).
int ReadPerceptionV5(const nlohmann::json& value, Perception& perception,
                     bool firstMelodyIsTransientTrack);
int ReadMelodyV5(const nlohmann::json& value, Melody& melody);
// Fails on null and on anything that is not an object; a melody fails on the latter.
int ReadNoteV5(const nlohmann::json& value, Note& note);
int ReadTransientV5(const nlohmann::json& value, Transient& transient);
int ReadParametricNoteV5(const nlohmann::json& value, ParametricNote& effect);
int ReadAnimationCurveV5(const nlohmann::json& value, AnimationCurve& curve);
int ReadKeyframeV5(const nlohmann::json& value, Keyframe& keyframe);
int ReadPeriodicSignalV5(const nlohmann::json& value, PeriodicSignal& signal);

// Kind of an effect object: it has "m_type" (transient), else "m_amplitudeModulation"
// (parametric note), else none. A value that is not an object has no kind.
EffectType GetEffectKindV5(const nlohmann::json& value);
// Kind of a curve object: it has "m_keyframes" (keyframed), else "m_signalType" (periodic), else
// none.
CurveType GetCurveKindV5(const nlohmann::json& value);

} // namespace Pellora::HapticRenderer
