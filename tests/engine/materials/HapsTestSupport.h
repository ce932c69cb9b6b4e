#pragma once

// Shared helpers of the material document tests.
#include "engine/materials/AnimationCurve.h"
#include "engine/materials/HMaterial.h"
#include "engine/materials/ParametricNote.h"
#include "engine/materials/PeriodicSignal.h"
#include "engine/materials/Transient.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace HapsTestSupport {

using namespace Pellora::HapticRenderer;

// A fixture file of this folder, byte for byte.
inline std::string FixtureText(const char* name)
{
    std::ifstream in(std::string(VORNEL_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The example material document, byte for byte.
inline std::string ExampleDocument()
{
    return FixtureText("example_v5.haps");
}

// A version-5 document holding only a vibration with the given "m_melodies" text.
inline std::string VibrationDoc(const std::string& melodies)
{
    return R"({"m_version":"5","m_vibration":{"m_melodies":)" + melodies + "}}";
}

// A vibration with one melody holding the given notes text.
inline std::string NotesDoc(const std::string& notes)
{
    return VibrationDoc(R"([{"m_notes":)" + notes + "}]");
}

inline const ParametricNote* Parametric(const Note& note)
{
    return dynamic_cast<const ParametricNote*>(note.m_hapticEffect.get());
}

inline const AnimationCurve* Keyed(const CurvePtr& curve)
{
    return dynamic_cast<const AnimationCurve*>(curve.get());
}

inline const PeriodicSignal* Periodic(const CurvePtr& curve)
{
    return dynamic_cast<const PeriodicSignal*>(curve.get());
}

} // namespace HapsTestSupport
