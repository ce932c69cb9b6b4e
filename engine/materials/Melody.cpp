/*
 * Implements Melody, a time line of notes evaluated per sample, and NotePlacer, a bulk inserter.
 * Lookups such as Evaluate, GetFrequency and AppendTransients go through CoveringNote or the
 * transient tables, which Index builds lazily from m_notes and caches in the mutable m_index.
 * Methods that alter the list call DropIndex so that stale tables are rebuilt. AddNote defines the
 * placement rule (a note goes into a gap and may not overrun the next note). NotePlacer reproduces
 * that rule with binary searches, keeps the notes in a multimap once input arrives out of order,
 * and moves them back into m_notes in Finish.
 */
#include "engine/materials/Melody.h"

#include "engine/materials/ParametricNote.h"
#include "engine/materials/Sentinels.h"
#include "engine/materials/Transient.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>

namespace Pellora::HapticRenderer {

namespace {

// Every note built by the triple constructor covers [start, start + kTransientLength).
constexpr double kTransientLength = 0.022;

bool InWindow(double start, double windowStart, double duration)
{
    // The window is half-open: a start equal to windowStart + duration lies outside it, so
    // adjacent windows never count the same transient twice.
    return windowStart <= start && start < windowStart + duration;
}

// The transient type of a note whose effect type is 1 (callers have checked it).
int TransientTypeOf(const Note& n)
{
    return static_cast<const Transient&>(*n.m_hapticEffect).GetTransientType();
}

// The note AddNote inserts: a copy with an effect of its own, starting at t (0 when t is not
// above 0).
Note PlacedCopy(double t, const Note& note)
{
    Note copy(0.0, 1.0, nullptr, 1);
    copy.CopyFrom(note);
    copy.SetStartingPoint(t);
    return copy;
}

// AddNote's walk (without forcing) over notes ordered by start and with no end before its start,
// entered at pos, the first note that does not start before t: the gap before a note that starts
// before t cannot hold t. Past pos a later gap can hold t only while the notes start exactly at t.
// 0 with at set where the note goes (last to append), or AddNote's -1 or -2.
template <class It, class NoteOf>
int FindPlace(It first, It last, It pos, double t, double length, NoteOf noteOf, It& at)
{
    double prevEnd = 0.0;
    if (pos != first) {
        // AddNote overwrites prevEnd at each note, so at pos it holds the end of the note just
        // before pos; only that note is read.
        const Note& previous = noteOf(*std::prev(pos));
        prevEnd = previous.m_startingPoint + previous.m_length;
    }
    for (It k = pos; k != last; ++k) {
        const Note& n = noteOf(*k);
        const double s = n.m_startingPoint;
        // This is the same gap test as AddNote: t lies at or after the previous end and at or
        // before this start.
        if (t >= prevEnd && t <= s) {
            // Example: the previous note ends at 1.0, the next starts at 2.0, t is 1.5 and length
            // is 0.8. Since 0.5 < 0.8, the answer is -2.
            if (s - t < length)
                return -2;
            at = k;
            return 0;
        }
        // A note starting after t closes every later gap that could hold t, because later starts
        // are not lower. Only an equal start lets the walk go on.
        if (s != t)
            return -1;
        prevEnd = s + n.m_length;
    }
    // Past the last note, t fits when it does not fall before the last end, and the note is
    // appended.
    if (t >= prevEnd) {
        at = last;
        return 0;
    }
    return -1;
}

bool StartsBefore(const Note& n, double t)
{
    // Used with std::lower_bound, this finds the first note whose start is not below t.
    return n.m_startingPoint < t;
}

} // namespace

Melody::Melody(double* ampPairs, int ampCount, double* freqPairs, int freqCount, double freqMin,
               double freqMax)
{
    // Fewer than two values do not make a pair, so the melody stays without notes.
    if (ampPairs == nullptr || ampCount < 2)
        return;
    // Example: amplitude times 2.0, 2.5 and 3.0 become 0, 0.5 and 1.0, the note starts at 2.0 and
    // its length is 1.0. t0 is read before the loop overwrites ampPairs[0].
    const double t0 = ampPairs[0];
    for (int i = 0; i < ampCount; i += 2)
        ampPairs[i] -= t0;
    if (freqPairs != nullptr) {
        // Frequency times are shifted by the first amplitude time, not by their own first time.
        for (int i = 0; i < freqCount; i += 2)
            freqPairs[i] -= t0;
    }
    auto effect =
        std::make_shared<ParametricNote>(ampPairs, ampCount, freqPairs, freqCount, freqMin, freqMax);
    // The last pair's time for an even count; with an odd count the element before the last.
    const double length = ampPairs[ampCount - 2];
    m_notes.emplace_back(t0, length, std::move(effect), 1);
}

Melody::Melody(const double* transientTriples, int count)
{
    // A count that is not a multiple of 3 yields an empty melody; the third value of each triple
    // is never read.
    if (transientTriples == nullptr || count % 3 != 0)
        return;
    for (int i = 0; i + 2 < count; i += 3) {
        Note note(transientTriples[i], kTransientLength,
                  std::make_shared<Transient>(TransientSimple), 0);
        note.SetGain(transientTriples[i + 1]);
        m_notes.push_back(std::move(note));
    }
}

bool Melody::IsEmpty() const
{
    // all_of is true for an empty list, so a melody without notes counts as empty.
    return std::all_of(m_notes.begin(), m_notes.end(), [](const Note& n) { return n.IsEmpty(); });
}

const Melody::NoteIndex* Melody::Index() const
{
    NoteIndex& index = m_index;
    // The cached tables hold only while m_notes has neither moved nor changed size. A
    // reallocation, insert or erase triggers a rebuild; edits made in place need DropIndex.
    if (index.m_valid && index.m_data == m_notes.data() && index.m_size == m_notes.size())
        return &index;
    // The tables are marked invalid before rebuilding, so a bad_alloc part way through leaves no
    // half-filled tables in use; the cached last lookup is forgotten as well.
    index.m_valid = false;
    index.m_lastTime = std::numeric_limits<double>::quiet_NaN();
    try {
        const std::size_t count = m_notes.size();
        index.m_maxStart.resize(count);
        index.m_maxEnd.resize(count);
        index.m_transients.clear();
        index.m_transientStarts.clear();
        // The running maxima start at -infinity. A NaN start compares false and never raises them,
        // so both arrays stay non-decreasing and can be binary-searched.
        double maxStart = -std::numeric_limits<double>::infinity();
        double maxEnd = maxStart;
        bool ascending = true;
        for (std::size_t i = 0; i < count; ++i) {
            const Note& n = m_notes[i];
            const double start = n.m_startingPoint;
            const double end = n.m_startingPoint + n.m_length;
            if (start > maxStart)
                maxStart = start;
            if (end > maxEnd)
                maxEnd = end;
            index.m_maxStart[i] = maxStart;
            index.m_maxEnd[i] = maxEnd;
            if (n.GetEffectType() == EffectTransient) {
                // A NaN start, or a start below the previous transient's, turns off the binary
                // search in AppendTransients.
                if (std::isnan(start) || (!index.m_transientStarts.empty() && start < index.m_transientStarts.back()))
                    ascending = false;
                index.m_transients.push_back(static_cast<std::uint32_t>(i));
                index.m_transientStarts.push_back(start);
            }
        }
        index.m_transientsAscending = ascending;
    } catch (const std::bad_alloc&) {
        return nullptr; // the plain walks still answer
    }
    index.m_data = m_notes.data();
    index.m_size = m_notes.size();
    index.m_valid = true;
    return &index;
}

const Note* Melody::CoveringNote(double t) const
{
    // The walk stops at the first note starting after t and answers the first note before it
    // that ends after t. Both firsts are where a running maximum first exceeds t.
    if (const NoteIndex* index = Index()) {
        // A repeated query at the same t (value, then frequency) reuses the last answer. A NaN t
        // never matches, since NaN != NaN.
        if (t == index->m_lastTime)
            return index->m_lastNote;
        // covering is the first note whose running end exceeds t; stop is the first note starting
        // after t. Example: with notes [0,1) and [2,3) and t = 1.5, maxEnd {1,3} gives i = 1 and
        // maxStart {0,2} gives stop = 1, so no note covers t.
        const auto covering = std::upper_bound(index->m_maxEnd.begin(), index->m_maxEnd.end(), t);
        const auto stop = std::upper_bound(index->m_maxStart.begin(), index->m_maxStart.end(), t);
        const std::ptrdiff_t i = covering - index->m_maxEnd.begin();
        m_index.m_lastTime = t;
        // The covering note counts only if it lies before stop, which matches the plain walk
        // below, which breaks at the first later start.
        m_index.m_lastNote = i < stop - index->m_maxStart.begin() ? &m_notes[static_cast<std::size_t>(i)] : nullptr;
        return m_index.m_lastNote;
    }
    // This is the fallback when the tables could not be built; it gives the same answer by a
    // linear scan.
    for (const Note& n : m_notes) {
        if (n.m_startingPoint > t)
            break;
        if (t < n.m_startingPoint + n.m_length)
            return &n;
    }
    return nullptr;
}

double Melody::Evaluate(double t, bool hd) const
{
    if (m_mute)
        return kNoValue;
    const Note* n = CoveringNote(t);
    return n ? n->Evaluate(t - n->m_startingPoint, hd) * m_gain : kNoValue;
}

double Melody::EvaluateWithPriority(double t, bool hd, int& bestPriority,
                                    bool includeTransients) const
{
    if (m_mute)
        return kNoValue;
    // Every note is visited: documents may hold notes out of order.
    for (const Note& n : m_notes) {
        // The first covering note in list order decides the result; no later covering note is
        // tried after it.
        if (!(n.m_startingPoint <= t && t < n.m_startingPoint + n.m_length))
            continue;
        // An excluded transient lets the next covering note in the list be considered.
        if (!includeTransients && n.GetEffectType() == EffectTransient)
            continue;
        // Lower numbers rank higher. A better note lowers bestPriority for later melodies, while a
        // note worse than the value another melody set answers kNoValue.
        if (n.m_priority < bestPriority)
            bestPriority = n.m_priority;
        if (n.m_priority != bestPriority)
            return kNoValue;
        return n.Evaluate(t - n.m_startingPoint, hd) * m_gain;
    }
    return kNoValue;
}

double Melody::GetFrequency(double t, bool hd, bool /*flag*/) const
{
    if (m_mute)
        return kNoValue;
    const Note* n = CoveringNote(t);
    return n ? n->GetFrequency(t - n->m_startingPoint, hd) : kNoValue;
}

double Melody::GetMeanFrequency(double t, bool hd, bool /*flag*/) const
{
    const Note* n = CoveringNote(t);
    // Unlike GetFrequency, this answers even when the melody is muted, and it gives kNoFrequency
    // when no note covers t.
    return n ? n->GetMeanFrequency(t - n->m_startingPoint, hd) : kNoFrequency;
}

int Melody::FindNoteIndex(double t) const
{
    for (std::size_t i = 0; i < m_notes.size(); ++i) {
        const Note& n = m_notes[i];
        // A note starting exactly at t stops the search: for t = 2.0 and a note [2,3), the answer
        // is -1.
        if (!(n.m_startingPoint < t))
            return -1;
        if (t < n.m_startingPoint + n.m_length)
            return static_cast<int>(i);
    }
    return -1;
}

bool Melody::CanInsertNote(double t, double length) const
{
    double prevEnd = 0.0;
    for (const Note& n : m_notes) {
        const double s = n.m_startingPoint;
        // This is AddNote's gap rule without inserting anything: t fits when it lies in a gap and
        // the next note starts no sooner than t + length, or when t is at or after the last end.
        if (t >= prevEnd && t <= s)
            return s >= t + length;
        prevEnd = s + n.m_length;
    }
    return t >= prevEnd;
}

double Melody::GetLength() const
{
    if (m_notes.empty())
        return 0.0;
    const Note& last = m_notes.back();
    // This is the end of the last listed note, which equals the melody's end while the notes are
    // ordered and do not overlap.
    return last.m_startingPoint + last.m_length;
}

int Melody::CountTransients(double windowStart, double duration) const
{
    int count = 0;
    for (const Note& n : m_notes) {
        // The break relies on ascending starts: the first note at or after the window end ends the
        // scan.
        if (n.m_startingPoint >= windowStart + duration)
            break;
        if (InWindow(n.m_startingPoint, windowStart, duration) &&
            n.GetEffectType() == EffectTransient)
            ++count;
    }
    return count;
}

bool Melody::AppendTransients(double windowStart, double duration, std::vector<double>* out) const
{
    if (m_notes.empty() || out == nullptr || m_mute)
        return false;
    bool appended = false;
    const auto append = [&](const Note& n) {
        if (!InWindow(n.m_startingPoint, windowStart, duration) ||
            n.GetEffectType() != EffectTransient)
            return;
        // Each transient adds four values. Time is relative to the window start, gain combines the
        // note gain and the melody gain, and frequency is the effect's mean frequency asked at the
        // note's start with its length.
        out->push_back(n.m_startingPoint - windowStart);
        out->push_back(n.m_gain * m_gain);
        out->push_back(n.m_hapticEffect->GetMeanFrequency(n.m_startingPoint, n.m_length, true));
        out->push_back(static_cast<double>(TransientTypeOf(n)));
        appended = true;
    };
    const NoteIndex* index = Index();
    if (index == nullptr) {
        for (const Note& n : m_notes)
            append(n);
        return appended;
    }
    // Only transient notes can be appended; with their starts ascending, those of the window
    // are one run of them.
    const std::vector<double>& starts = index->m_transientStarts;
    std::size_t k = 0;
    // With ascending starts, lower_bound gives the first transient at or after windowStart and the
    // loop breaks at the window end. Otherwise every transient is passed to append, which filters
    // by window.
    if (index->m_transientsAscending)
        k = static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), windowStart) - starts.begin());
    const double windowEnd = windowStart + duration;
    for (; k < starts.size(); ++k) {
        if (index->m_transientsAscending && starts[k] >= windowEnd)
            break;
        append(m_notes[index->m_transients[k]]);
    }
    return appended;
}

int Melody::CollectTransients(double windowStart, double duration, int index, int capacity,
                              double* times, double* gains, double* frequencies, int* types,
                              int* melodyIndices, int* noteIndices, int melodyIndex) const
{
    if (m_notes.empty() || index >= capacity || times == nullptr || gains == nullptr ||
        frequencies == nullptr || types == nullptr)
        return -1;
    // The loop stops once capacity fills; transients past that point are dropped and the returned
    // index equals capacity.
    for (std::size_t i = 0; i < m_notes.size() && index < capacity; ++i) {
        const Note& n = m_notes[i];
        if (!InWindow(n.m_startingPoint, windowStart, duration) ||
            n.GetEffectType() != EffectTransient)
            continue;
        // Unlike AppendTransients, times here are absolute rather than relative to windowStart,
        // and mute is not checked.
        times[index] = n.m_startingPoint;
        gains[index] = n.m_gain * m_gain;
        frequencies[index] = n.m_hapticEffect->GetMeanFrequency(n.m_startingPoint, n.m_length, true);
        types[index] = TransientTypeOf(n);
        // The index arrays are filled only when both of them are given.
        if (melodyIndices != nullptr && noteIndices != nullptr) {
            melodyIndices[index] = melodyIndex;
            noteIndices[index] = static_cast<int>(i);
        }
        ++index;
    }
    return index;
}

int Melody::AddNote(double t, const Note& note, bool force)
{
    DropIndex();
    Note copy = PlacedCopy(t, note);
    // Example: with notes [0,1) and [3,4), t = 1.5 and length 1, the gap 1..3 holds t and 3 - 1.5
    // >= 1, so the note is inserted at index 1. With t = 0.5, the first note fails the test,
    // prevEnd becomes 1 and then 4, and the answer is -1.
    double prevEnd = 0.0;
    for (std::size_t i = 0; i < m_notes.size(); ++i) {
        const double s = m_notes[i].m_startingPoint;
        if (t >= prevEnd && t <= s) {
            // force skips only the room check, so a forced note may overlap the next one.
            if (!force && s - t < copy.m_length)
                return -2;
            m_notes.insert(m_notes.begin() + static_cast<std::ptrdiff_t>(i), std::move(copy));
            return static_cast<int>(i);
        }
        prevEnd = s + m_notes[i].m_length;
    }
    if (t >= prevEnd) {
        m_notes.push_back(std::move(copy));
        return GetNoteCount() - 1;
    }
    return -1;
}

bool Melody::RemoveNote(int index)
{
    if (index < 0 || index >= GetNoteCount())
        return false;
    DropIndex();
    m_notes.erase(m_notes.begin() + index);
    return true;
}

bool Melody::RemoveNotes(const int* indices, int n, bool sorted)
{
    if (!sorted)
        throw std::logic_error("Unordered deletion not implemented.");
    if (n > 0 && indices == nullptr)
        return false;
    DropIndex();
    // Notes and indices are walked from the back, so each erase leaves the lower, not yet visited
    // positions unchanged; indices must be ascending.
    int k = GetNoteCount() - 1;
    int j = n - 1;
    while (k >= 0 && j >= 0) {
        if (indices[j] == k) {
            m_notes.erase(m_notes.begin() + k);
            --j;
        }
        --k;
    }
    return j + 1 < 2;
}

bool Melody::SetNoteGains(const int* indices, int n, const double* gains, int nGains)
{
    if (n <= 0 || nGains <= 0)
        return false;
    // Too few gains for the notes listed: refuse rather than read past the gains.
    if (indices == nullptr || gains == nullptr || (nGains > 1 && nGains < n))
        return false;
    for (int i = 0; i < n; ++i) {
        const int index = indices[i];
        // An invalid index stops the loop, but gains already set before it stay changed.
        if (index < 0 || index >= GetNoteCount())
            return false;
        // A single gain is shared by all listed notes; otherwise gains pair with indices. Gains
        // are clamped to [0, 1]: 1.3 becomes 1 and -0.2 becomes 0.
        const double g = nGains == 1 ? gains[0] : gains[i];
        m_notes[static_cast<std::size_t>(index)].SetGain(std::min(std::max(g, 0.0), 1.0));
    }
    return true;
}

NotePlacer::NotePlacer(Melody& melody) : m_melody(melody)
{
    const std::vector<Note>& notes = melody.m_notes;
    // A NaN start, a negative length or any descending pair breaks the ordering the fast walk
    // assumes, so such melodies take plain AddNote calls.
    const bool unordered = std::any_of(notes.begin(), notes.end(), [](const Note& n) {
        return std::isnan(n.m_startingPoint) || n.m_length < 0.0;
    });
    m_plain = unordered ||
              !std::is_sorted(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
                  return a.m_startingPoint < b.m_startingPoint;
              });
}

int NotePlacer::Add(double t, const Note& note)
{
    if (!m_plain && note.m_length < 0.0) {
        // An end before its start breaks the order the fast walk relies on.
        Finish();
        m_plain = true;
    }
    if (m_plain) {
        const int result = m_melody.AddNote(t, note, false);
        // AddNote's index is turned into 0, the placed code of this method.
        return result < 0 ? result : 0;
    }
    if (m_mapped)
        return AddToMap(t, note);

    std::vector<Note>& notes = m_melody.m_notes;
    auto at = notes.end();
    // lower_bound gives the first note starting at or after t, and FindPlace resumes AddNote's
    // walk from there.
    const int result =
        FindPlace(notes.begin(), notes.end(),
                  std::lower_bound(notes.begin(), notes.end(), t, StartsBefore), t, note.m_length,
                  [](const Note& n) -> const Note& { return n; }, at);
    if (result < 0)
        return result;
    m_melody.DropIndex();
    // Appending keeps the vector ordered, so the vector stays in use.
    if (at == notes.end()) {
        notes.push_back(PlacedCopy(t, note));
        return 0;
    }
    // Out of order: from here on the notes are kept by start (equal starts keep their order).
    for (Note& n : notes) {
        const double start = n.m_startingPoint;
        m_placed.emplace_hint(m_placed.end(), start, std::move(n));
    }
    notes.clear();
    m_mapped = true;
    return AddToMap(t, note);
}

int NotePlacer::AddToMap(double t, const Note& note)
{
    auto at = m_placed.end();
    // lower_bound on the map key gives the same entry point as the vector walk.
    const int result = FindPlace(
        m_placed.begin(), m_placed.end(), m_placed.lower_bound(t), t, note.m_length,
        [](const std::pair<const double, Note>& entry) -> const Note& { return entry.second; }, at);
    if (result < 0)
        return result;
    Note copy = PlacedCopy(t, note);
    const double start = copy.m_startingPoint;
    // Just before at, as AddNote inserts before the note it stopped at.
    m_placed.emplace_hint(at, start, std::move(copy));
    return 0;
}

void NotePlacer::Finish()
{
    // Nothing needs to move while notes were only appended to the vector.
    if (!m_mapped)
        return;
    std::vector<Note>& notes = m_melody.m_notes;
    // The vector is replaced wholesale, so any tables built on it are dropped.
    m_melody.DropIndex();
    notes.clear();
    notes.reserve(m_placed.size());
    // Map order is start order with equal starts in insertion order, which is the order AddNote
    // would give.
    for (auto& entry : m_placed)
        notes.push_back(std::move(entry.second));
    m_placed.clear();
    m_mapped = false;
}

} // namespace Pellora::HapticRenderer
