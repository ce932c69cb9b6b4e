/*
 * Shorthand builders for the material tests that fill public fields directly and skip the classes'
 * own builders and checks. Keys turns (time, value) pairs into a keyframed curve. Effect pairs an
 * amplitude curve and a frequency curve into a parametric effect. Flat and Burst wrap those
 * effects into notes. Of and With copy lists straight into a melody or a perception, so tests can
 * build unordered or overlapping layouts.
 */
#pragma once

// Small builders for the material model tests.
#include "engine/materials/Melody.h"
#include "engine/materials/Note.h"
#include "engine/materials/Perception.h"
#include "engine/materials/ParametricNote.h"
#include "engine/materials/Transient.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace ModelBuilders {

using namespace Pellora::HapticRenderer;

inline std::shared_ptr<AnimationCurve> Keys(std::initializer_list<std::pair<double, double>> keys)
{
    auto c = std::make_shared<AnimationCurve>();
    for (const auto& k : keys)
        c->m_keyframes.emplace_back(k.first, k.second);
    return c;
}

inline std::shared_ptr<ParametricNote> Effect(CurvePtr amplitude, CurvePtr frequency)
{
    auto e = std::make_shared<ParametricNote>();
    e->m_amplitudeModulation = std::move(amplitude);
    e->m_frequencyModulation = std::move(frequency);
    return e;
}

// A note of constant envelope and constant frequency.
inline Note Flat(double start, double length, double amplitude, double frequency, int priority = 1)
{
    return Note(start, length,
                Effect(Keys({{0, amplitude}}), Keys({{0, frequency}})), priority);
}

// Burst gives a note of length 0.022 and priority 0, the same values the triple builder produces
// in the melody tests.
inline Note Burst(double start, double gain, int type = TransientSimple)
{
    Note n(start, 0.022, std::make_shared<Transient>(type), 0);
    n.SetGain(gain);
    return n;
}

inline Melody Of(std::initializer_list<Note> notes, double gain = 1.0)
{
    Melody m;
    m.m_notes.assign(notes.begin(), notes.end());
    m.m_gain = gain;
    return m;
}

inline Perception With(std::initializer_list<Melody> melodies)
{
    Perception p;
    p.m_melodies.assign(melodies.begin(), melodies.end());
    return p;
}

} // namespace ModelBuilders
