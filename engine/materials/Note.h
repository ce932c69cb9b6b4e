#pragma once

#include "engine/materials/IHapticEffect.h"

#include <vector>

namespace Pellora::HapticRenderer {

// One event on a melody's time line. A plain record: copies share the effect.
class Note {
public:
    double m_startingPoint = 0.0; // seconds for vibration, a position for texture and stiffness
    double m_length = 1.0;
    int m_priority = 1;           // the lower number wins against notes of other melodies
    double m_gain = 1.0;
    EffectPtr m_hapticEffect;

    // Without an effect the note gets full amplitude at 150 Hz over its length.
    Note(double startingPoint, double length, EffectPtr effect, int priority);

    // Arguments are note-local (melody time minus the start).
    double Evaluate(double t, bool hd) const;
    double GetMeanFrequency(double t, bool hd) const;
    double GetFrequency(double t, bool hd) const;
    int GetEffectType() const;
    bool IsEmpty() const;
    // On the melody's time line: strictly inside the note; never for a transient.
    bool Contains(double t) const;
    // Copies the fields and gives this note a new copy of the other's effect (curves shared).
    void CopyFrom(const Note& other);
    // Two notes split at t on the melody's time line, or none when the note does not contain t.
    std::vector<Note> Split(double t) const;

    double GetStartingPoint() const { return m_startingPoint; }
    double GetLength() const { return m_length; }
    int GetPriority() const { return m_priority; }
    double GetGain() const { return m_gain; }
    const EffectPtr& GetEffect() const { return m_hapticEffect; }
    void SetGain(double gain) { m_gain = gain; }
    // A value not above 0 starts the note at 0.
    void SetStartingPoint(double start) { m_startingPoint = start > 0.0 ? start : 0.0; }
};

} // namespace Pellora::HapticRenderer
