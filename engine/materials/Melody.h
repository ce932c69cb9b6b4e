#pragma once

#include "engine/materials/Note.h"

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

namespace Pellora::HapticRenderer {

// One track of a perception: a gain, a mute switch and notes on one time line. Time arguments are
// on the melody's time line; notes are asked with note-local time.
class Melody {
public:
    double m_gain = 1.0;     // applies to values, not to frequencies
    bool m_mute = false;
    std::vector<Note> m_notes; // ascending start; readers append in document order unchecked

    Melody() = default;
    // One parametric note from (time, normalised value) pairs. Shifts the times of the caller's
    // arrays in place so that the first amplitude pair lies at 0; the note starts at the old time.
    Melody(double* ampPairs, int ampCount, double* freqPairs, int freqCount, double freqMin,
           double freqMax);
    // Simple transients of length 0.022 and priority 0 from (time, gain, unused) triples.
    Melody(const double* transientTriples, int count);

    bool IsEmpty() const;
    // The covering note's value times the melody gain; -999 when muted or no note covers t.
    double Evaluate(double t, bool hd) const;
    // As Evaluate, but a note outranked by bestPriority answers -999; a better one lowers it.
    double EvaluateWithPriority(double t, bool hd, int& bestPriority, bool includeTransients) const;
    double GetFrequency(double t, bool hd, bool flag) const;
    double GetMeanFrequency(double t, bool hd, bool flag) const;
    int FindNoteIndex(double t) const;
    bool CanInsertNote(double t, double length) const;
    double GetLength() const;
    int CountTransients(double windowStart, double duration) const;
    // Appends (time from window start, gain, frequency, type) per transient note of the window.
    bool AppendTransients(double windowStart, double duration, std::vector<double>* out) const;
    // Fills the parallel arrays from index on; answers the next free index, -1 when there are no
    // notes or index is already at capacity.
    int CollectTransients(double windowStart, double duration, int index, int capacity,
                          double* times, double* gains, double* frequencies, int* types,
                          int* melodyIndices, int* noteIndices, int melodyIndex) const;

    double GetGain() const { return m_gain; }
    bool IsMuted() const { return m_mute; }
    int GetNoteCount() const { return static_cast<int>(m_notes.size()); }
    // The note list, none when it is empty.
    const std::vector<Note>* GetNotes() const { return m_notes.empty() ? nullptr : &m_notes; }

    // Inserts a copy (new effect) at t keeping the list sorted and free of overlaps; the index, -2
    // when it does not fit before the next note (unless forced), -1 when t lies inside a note.
    int AddNote(double t, const Note& note, bool force);
    bool RemoveNote(int index);
    // Throws std::logic_error when sorted is false.
    bool RemoveNotes(const int* indices, int n, bool sorted);
    bool SetNoteGains(const int* indices, int n, const double* gains, int nGains);

private:
    // Lookup tables over m_notes for the per-sample walks, made on first use and made again when
    // the list was reallocated or resized. A copy starts without tables (they describe other
    // notes); the methods that change notes drop them. Starts and lengths changed in place after
    // an evaluation need DropIndex.
    struct NoteIndex {
        const Note* m_data = nullptr;
        std::size_t m_size = 0;
        bool m_valid = false;
        std::vector<double> m_maxStart; // running maximum of the starts (NaN never raises it)
        std::vector<double> m_maxEnd;   // running maximum of start + length, the same way
        std::vector<std::uint32_t> m_transients; // indices of the transient notes, in list order
        std::vector<double> m_transientStarts;
        bool m_transientsAscending = false; // their starts never fall and none is NaN
        // The last covering lookup: rendering asks for a value and a frequency at each time.
        double m_lastTime = std::numeric_limits<double>::quiet_NaN();
        const Note* m_lastNote = nullptr;

        NoteIndex() = default;
        NoteIndex(const NoteIndex&) {}
        NoteIndex& operator=(const NoteIndex&)
        {
            m_valid = false;
            return *this;
        }
    };

public:
    // Forgets the lookup tables (after a note's start or length was changed in place).
    void DropIndex() { m_index.m_valid = false; }

private:
    // The tables for the current notes; none when they could not be had (memory ran out).
    const NoteIndex* Index() const;
    // The first note covering t among those starting at or before t, or none.
    const Note* CoveringNote(double t) const;

    mutable NoteIndex m_index;
};

// Places notes on a melody exactly as successive AddNote (t, note, false) calls would (same notes
// kept, same refused, same order) in logarithmic time per note: a document may hold 100k
// transients. Notes in ascending order are appended; others are kept in a map ordered by start
// until Finish. A melody whose notes are not ordered by start, or one given a note of negative
// length, is served by AddNote itself.
class NotePlacer {
public:
    explicit NotePlacer(Melody& melody);
    ~NotePlacer() { Finish(); }
    NotePlacer(const NotePlacer&) = delete;
    NotePlacer& operator=(const NotePlacer&) = delete;

    // AddNote's refusal (-1 inside a note, -2 no room before the next); 0 when placed.
    int Add(double t, const Note& note);
    // Moves the placed notes into the melody; call it before the melody is read (the destructor
    // calls it as well).
    void Finish();

private:
    int AddToMap(double t, const Note& note);

    Melody& m_melody;
    std::multimap<double, Note> m_placed; // every note, by start, once input went out of order
    bool m_mapped = false;
    bool m_plain = false; // AddNote for every note
};

} // namespace Pellora::HapticRenderer
