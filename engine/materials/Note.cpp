/*
 * A note places one haptic effect on a melody's time line. It holds the note's start, length,
 * priority and gain, and passes note-local evaluation and frequency queries on to the effect; the
 * gain scales only the amplitude. A note built without an effect gets a flat parametric default.
 * CopyFrom gives the copy its own effect object. Split cuts a parametric note in two at a melody
 * time and splits its curves through ParametricNote::Split.
 */
#include "engine/materials/Note.h"

#include "engine/materials/ParametricNote.h"
#include "engine/materials/Sentinels.h"
#include "engine/materials/Transient.h"

namespace Pellora::HapticRenderer {

namespace {

// Each curve gets two keyframes, at 0 and at length, with the same value, so the amplitude stays 1
// and the frequency 150 across the whole note.
EffectPtr DefaultEffect(double length)
{
    auto amplitude = std::make_shared<AnimationCurve>(length);
    amplitude->SetKeyframe(0, 0.0, 1.0, 0.0, 0.0);
    amplitude->SetKeyframe(1, length, 1.0, 0.0, 0.0);
    auto frequency = std::make_shared<AnimationCurve>(length);
    frequency->SetKeyframe(0, 0.0, 150.0, 0.0, 0.0);
    frequency->SetKeyframe(1, length, 150.0, 0.0, 0.0);
    auto effect = std::make_shared<ParametricNote>();
    effect->m_amplitudeModulation = std::move(amplitude);
    effect->m_frequencyModulation = std::move(frequency);
    return effect;
}

} // namespace

Note::Note(double startingPoint, double length, EffectPtr effect, int priority)
    : m_startingPoint(startingPoint), m_length(length), m_priority(priority),
      m_hapticEffect(effect ? std::move(effect) : DefaultEffect(length))
{
}

double Note::Evaluate(double t, bool hd) const
{
    if (!m_hapticEffect)
        return 0.0;
    // Only the amplitude is scaled by the gain; the frequency queries below return the effect's
    // values unchanged.
    return m_hapticEffect->Evaluate(t, m_length, hd) * m_gain;
}

double Note::GetMeanFrequency(double t, bool hd) const
{
    if (!m_hapticEffect)
        return kNoFrequency;
    return m_hapticEffect->GetMeanFrequency(t, m_length, hd);
}

double Note::GetFrequency(double t, bool hd) const
{
    if (!m_hapticEffect)
        return kNoFrequency;
    return m_hapticEffect->GetFrequency(t, m_length, hd);
}

int Note::GetEffectType() const
{
    return m_hapticEffect ? m_hapticEffect->GetType() : EffectNone;
}

bool Note::IsEmpty() const
{
    return !m_hapticEffect || m_hapticEffect->IsEmpty();
}

bool Note::Contains(double t) const
{
    // A note without an effect is still tested by its interval. Any effect other than a parametric
    // one is never contained. Both ends are excluded: a note with start 2 and length 3 contains
    // 2.5 but neither 2 nor 5.
    if (m_hapticEffect && m_hapticEffect->GetType() != EffectParametricNote)
        return false;
    return m_startingPoint < t && t < m_startingPoint + m_length;
}

void Note::CopyFrom(const Note& other)
{
    m_startingPoint = other.m_startingPoint;
    m_length = other.m_length;
    m_priority = other.m_priority;
    m_gain = other.m_gain;
    // The old effect is dropped before the switch. Any other effect type, or a failed cast, leaves
    // this note with no effect.
    m_hapticEffect.reset();
    if (!other.m_hapticEffect)
        return;
    switch (other.m_hapticEffect->GetType()) {
    case EffectParametricNote:
        if (const auto* p = dynamic_cast<const ParametricNote*>(other.m_hapticEffect.get()))
            m_hapticEffect = std::make_shared<ParametricNote>(*p);
        break;
    case EffectTransient:
        if (const auto* tr = dynamic_cast<const Transient*>(other.m_hapticEffect.get()))
            m_hapticEffect = std::make_shared<Transient>(tr->m_type);
        break;
    default:
        break;
    }
}

std::vector<Note> Note::Split(double t) const
{
    std::vector<Note> notes;
    if (!Contains(t))
        return notes;
    // For start 2, length 3 and t = 3, the offset is 1. The first note starts at 2 with length 1,
    // the second starts at 3 with length 2. The effect is split at the note-local offset 1, not at
    // t.
    const double offset = t - m_startingPoint;
    Note first(0.0, 1.0, nullptr, 1);
    Note second(0.0, 1.0, nullptr, 1);
    for (Note* n : {&first, &second}) {
        n->m_gain = m_gain;
        n->m_priority = m_priority;
    }
    first.m_startingPoint = m_startingPoint;
    first.m_length = offset;
    second.m_startingPoint = t;
    second.m_length = m_length - offset;
    if (const auto* p = dynamic_cast<const ParametricNote*>(m_hapticEffect.get())) {
        std::vector<ParametricNote> parts = p->Split(offset);
        if (parts.size() == 2) {
            first.m_hapticEffect = std::make_shared<ParametricNote>(parts[0]);
            second.m_hapticEffect = std::make_shared<ParametricNote>(parts[1]);
        }
    }
    notes.push_back(std::move(first));
    notes.push_back(std::move(second));
    return notes;
}

} // namespace Pellora::HapticRenderer
