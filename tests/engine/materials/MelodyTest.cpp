// Melodies: the note walks and their sentinels, priority, the two builders (the parametric one
// shifts its caller's arrays), transient records and the editing operations.
#include "engine/materials/Melody.h"
#include "engine/materials/Sentinels.h"

#include "ModelBuilders.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using namespace Pellora::HapticRenderer;
using namespace ModelBuilders;


// The two notes meet at 1.0, so the cases test each note as a half-open span. At 0.999 the first
// note still gives 0.3 at 100 Hz, at 1.0 the second note already gives 0.6 at 200 Hz, and at 2.0,
// the second note's end, the sentinels come back.
TEST(Melody, WalksFindTheCoveringNote)
{
    Melody m = Of({Flat(0, 1, 0.3, 100), Flat(1, 1, 0.6, 200)});
    // Each case pairs a melody time with the expected value, frequency and mean frequency. The
    // out-of-range rows expect kNoValue for value and frequency but kNoFrequency for the mean.
    struct Case { double t, value, frequency, mean; };
    const Case cases[] = {
        {-0.1, kNoValue, kNoValue, kNoFrequency},
        {0.0, 0.3, 100, 100},
        {0.999, 0.3, 100, 100},
        {1.0, 0.6, 200, 200}, // the second note from its start
        {1.5, 0.6, 200, 200},
        {2.0, kNoValue, kNoValue, kNoFrequency},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(m.Evaluate(c.t, false), c.value) << c.t;
        EXPECT_DOUBLE_EQ(m.GetFrequency(c.t, true, false), c.frequency) << c.t;
        EXPECT_DOUBLE_EQ(m.GetMeanFrequency(c.t, true, true), c.mean) << c.t;
    }
    // Without HD a parametric note gives no frequency; that passes through.
    EXPECT_EQ(m.GetFrequency(0.5, false, false), kNoFrequency);

    // The melody gain scales only the value: at 1.5 the second note's 0.6 becomes 0.3, and its 200
    // Hz stays as it is.
    m.m_gain = 0.5;
    EXPECT_DOUBLE_EQ(m.Evaluate(1.5, false), 0.3);
    EXPECT_DOUBLE_EQ(m.GetFrequency(1.5, true, false), 200.0); // not scaled

    // Muting turns both Evaluate and GetFrequency into kNoValue, not kNoFrequency. The note count,
    // the gain and the mean frequency still read the notes.
    m.m_mute = true;
    EXPECT_EQ(m.Evaluate(0.5, false), kNoValue);
    EXPECT_EQ(m.GetFrequency(0.5, true, false), kNoValue);
    EXPECT_DOUBLE_EQ(m.GetMeanFrequency(0.5, true, false), 100.0); // mute not consulted
    EXPECT_TRUE(m.IsMuted());
    EXPECT_EQ(m.GetGain(), 0.5);
    EXPECT_EQ(m.GetNoteCount(), 2);
    ASSERT_NE(m.GetNotes(), nullptr);
    EXPECT_EQ(Melody().GetNotes(), nullptr);

    // Evaluate answered 0.6 at exactly 1.0 above, but FindNoteIndex returns -1 there. At 1.2,
    // inside the second note, it gives 1, and at 3.0, past every note, it gives -1.
    EXPECT_EQ(m.FindNoteIndex(0.5), 0);
    EXPECT_EQ(m.FindNoteIndex(1.0), -1); // a note starting exactly at t ends the walk
    EXPECT_EQ(m.FindNoteIndex(1.2), 1);
    EXPECT_EQ(m.FindNoteIndex(3.0), -1);
}

// The walks as they read the notes one by one: the lookups must answer exactly these, whatever
// the order, overlaps, NaN or negative lengths of the notes, and after edits.
const Note* ReferenceCovering(const Melody& m, double t)
{
    // Notes are read in storage order, and the first one whose half-open span [start, start +
    // length) holds t wins, so among overlapping notes the earlier stored one answers. A NaN t or
    // a NaN start makes both comparisons false, so such a note neither stops the walk nor covers
    // t. A negative length never covers anything.
    for (const Note& n : m.m_notes) {
        // The walk stops at the first note that starts after t, even when later stored notes start
        // earlier. In an unordered melody it can therefore miss a covering note.
        if (n.m_startingPoint > t)
            break;
        if (t < n.m_startingPoint + n.m_length)
            return &n;
    }
    return nullptr;
}

// Every note is checked here, with no early stop. A transient whose start lies in [start, start +
// duration) adds four numbers: its offset from start, note gain times melody gain, its effect's
// mean frequency with HD on, and its transient type.
std::vector<double> ReferenceTransients(const Melody& m, double start, double duration)
{
    std::vector<double> out;
    for (const Note& n : m.m_notes)
        if (start <= n.m_startingPoint && n.m_startingPoint < start + duration &&
            n.GetEffectType() == EffectTransient) {
            out.push_back(n.m_startingPoint - start);
            out.push_back(n.m_gain * m.m_gain);
            out.push_back(n.m_hapticEffect->GetMeanFrequency(n.m_startingPoint, n.m_length, true));
            // The static cast relies on the EffectTransient check just above.
            out.push_back(static_cast<double>(static_cast<const Transient&>(*n.m_hapticEffect).GetTransientType()));
        }
    return out;
}

void ExpectWalksAsReference(const Melody& m, const char* what)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Probe times cover NaN, points before and after every note, a 0.025 grid over [0, 5), and
    // each note's exact start and end, where the half-open rule decides.
    std::vector<double> times = {nan, -1.0, 0.0, 10.0};
    for (int k = 0; k < 200; ++k)
        times.push_back(k * 0.025);
    for (const Note& n : m.m_notes) {
        times.push_back(n.m_startingPoint);
        times.push_back(n.m_startingPoint + n.m_length);
    }
    for (double t : times) {
        const Note* n = ReferenceCovering(m, t);
        // The expected value is the note's own value at local time t - start, times the melody
        // gain. The expected frequency on the next line is not scaled.
        const double value = n ? n->Evaluate(t - n->m_startingPoint, false) * m.m_gain : kNoValue;
        const double frequency = n ? n->GetFrequency(t - n->m_startingPoint, true) : kNoValue;
        // Exact equality is required, so any lookup shortcut must give the very same results as
        // the walk.
        EXPECT_EQ(m.Evaluate(t, false), value) << what << " at " << t;
        EXPECT_EQ(m.GetFrequency(t, true, false), frequency) << what << " at " << t;
        // A fresh vector on each pass means the whole output of AppendTransients over a 0.3 window
        // is compared with the reference.
        std::vector<double> out;
        m.AppendTransients(t, 0.3, &out);
        EXPECT_EQ(out, ReferenceTransients(m, t, 0.3)) << what << " from " << t;
    }
}

TEST(Melody, LookupsAnswerAsTheWalks)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int round = 0; round < 30; ++round) {
        // Amplitudes tell the notes apart; every third round shuffles starts, overlaps and oddities.
        Melody m;
        m.m_gain = 0.5;
        double t = 0.0;
        // Each round has forty notes. Every note with k % 4 == 3 is a burst with gain 0.1 + k/100
        // and type k % 2; the rest are flat notes with amplitude 0.01(k + 1) and frequency 100 +
        // k.
        for (int k = 0; k < 40; ++k) {
            const bool odd = round % 3 == 2;
            const double start = odd ? unit(random) * 4 : t;
            // In shuffled rounds the notes at k = 5, 16, 27 and 38 get the length -0.2.
            const double length = odd && k % 11 == 5 ? -0.2 : 0.02 + unit(random) * 0.2;
            m.m_notes.push_back(k % 4 == 3 ? Burst(start, 0.1 + k / 100.0, k % 2)
                                           : Flat(start, length, 0.01 * (k + 1), 100 + k));
            // Lengths lie in [0.02, 0.22), so stepping back by 0.05 gives steps in [-0.03, 0.17).
            // In overlapping rounds the starts can therefore also move backwards.
            t += length + (round % 3 == 1 ? -0.05 : 0.01); // overlapping in every second round
        }
        // Note 7 is a burst, so a transient gets the NaN start; note 13 is a flat note and gets
        // the NaN length.
        if (round % 3 == 2) {
            m.m_notes[7].m_startingPoint = nan;
            m.m_notes[13].m_length = nan;
        }
        ExpectWalksAsReference(m, "generated");

        // Edits after a lookup: through the methods, and in place followed by DropIndex.
        m.RemoveNote(3);
        // Forced, so the note at 9.0 is inserted even where it overlaps another note.
        m.AddNote(9.0, Flat(0, 0.1, 0.77, 300), true);
        ExpectWalksAsReference(m, "edited");
        m.m_notes[0].m_startingPoint += 0.5;
        m.m_notes[1] = Burst(0.3, 0.4);
        m.DropIndex();
        ExpectWalksAsReference(m, "changed in place");
        // The copy is checked on its own, so whatever a melody keeps for its lookups must also
        // hold in a copy.
        const Melody copy = m;
        ExpectWalksAsReference(copy, "copy");
    }
}

// Lower priority numbers win and ties are accepted. Against best 1, priority 2 is refused with
// kNoValue and best stays unchanged, priority 0 answers and lowers best to 0, and priority 1
// answers and leaves best at 1. Starting from INT_MAX, any priority is admitted.
TEST(Melody, PriorityAndTransientExclusion)
{
    struct Case { int best; int notePriority; double value; int bestAfter; };
    const Case cases[] = {
        {1, 2, kNoValue, 1},
        {1, 0, 0.4, 0},
        {1, 1, 0.4, 1},
        {INT_MAX, 5, 0.4, 5},
    };
    for (const Case& c : cases) {
        const Melody m = Of({Flat(0, 1, 0.4, 100, c.notePriority)});
        int best = c.best;
        EXPECT_DOUBLE_EQ(m.EvaluateWithPriority(0.5, false, best, true), c.value) << c.notePriority;
        EXPECT_EQ(best, c.bestAfter);
    }
    // A transient covering t, overlapping a parametric note.
    const Melody mixed = Of({Burst(0.5, 0.9), Flat(0.5, 1, 0.4, 100, 0)});
    int best = INT_MAX;
    EXPECT_DOUBLE_EQ(mixed.EvaluateWithPriority(0.51, false, best, true), 0.9);
    best = INT_MAX;
    EXPECT_DOUBLE_EQ(mixed.EvaluateWithPriority(0.51, false, best, false), 0.4);
    // A muted melody answers kNoValue and leaves best as it was.
    Melody muted = mixed;
    muted.m_mute = true;
    best = INT_MAX;
    EXPECT_EQ(muted.EvaluateWithPriority(0.51, false, best, true), kNoValue);
    EXPECT_EQ(best, INT_MAX);

    // Notes out of order: the priority walk visits every note, the plain walk stops early.
    const Melody unordered = Of({Flat(2, 1, 0.2, 100), Flat(0, 1, 0.7, 100)});
    best = INT_MAX;
    EXPECT_DOUBLE_EQ(unordered.EvaluateWithPriority(0.5, false, best, true), 0.7);
    EXPECT_EQ(unordered.Evaluate(0.5, false), kNoValue);
    // GetMeanFrequency follows the same stopping walk, so it also misses the note at 0.
    EXPECT_EQ(unordered.GetMeanFrequency(0.5, true, false), kNoFrequency);
}

// The triples give one transient note each, starting at the first value and using the second value
// as its gain. Each note has length 0.022, priority 0 and effect type 1.
TEST(Melody, Builders)
{
    const double triples[] = {0.1, 0.8, 5, 0.5, 1, 5};
    const Melody t(triples, 6);
    ASSERT_EQ(t.GetNoteCount(), 2);
    EXPECT_EQ(t.m_notes[0].GetStartingPoint(), 0.1);
    EXPECT_EQ(t.m_notes[1].GetStartingPoint(), 0.5);
    EXPECT_EQ(t.m_notes[0].GetLength(), 0.022);
    EXPECT_EQ(t.m_notes[0].GetGain(), 0.8);
    EXPECT_EQ(t.m_notes[1].GetGain(), 1.0);
    EXPECT_EQ(t.m_notes[1].GetPriority(), 0);
    EXPECT_EQ(t.m_notes[0].GetEffectType(), 1);
    EXPECT_EQ(dynamic_cast<Transient&>(*t.m_notes[0].m_hapticEffect).m_type, 0);
    // Four doubles are not a whole number of triples and yield no notes at all. A null array and a
    // zero count also yield none.
    EXPECT_EQ(Melody(triples, 4).GetNoteCount(), 0);
    EXPECT_EQ(Melody(nullptr, 6).GetNoteCount(), 0);
    EXPECT_EQ(Melody(triples, 0).GetNoteCount(), 0);

    // Both arrays alternate time and value, and the builder rebases the times in place. With first
    // time 2, amp becomes {0, 0, 1, 1} and freq becomes {0, 0.5, 1, 1}. The note starts at 2 with
    // length 3 - 2 = 1.
    double amp[] = {2, 0, 3, 1};
    double freq[] = {2, 0.5, 3, 1};
    // Frequency values are mapped onto [100, 300]: 0.5 gives 100 + 0.5 × 200 = 200, and 1 gives
    // 300. These are the two keyframes checked below.
    const Melody p(amp, 4, freq, 4, 100, 300);
    ASSERT_EQ(p.GetNoteCount(), 1);
    EXPECT_EQ(p.m_notes[0].GetStartingPoint(), 2.0);
    EXPECT_EQ(p.m_notes[0].GetLength(), 1.0);
    EXPECT_EQ(p.m_notes[0].GetPriority(), 1);
    EXPECT_EQ(std::vector<double>(amp, amp + 4), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(std::vector<double>(freq, freq + 4), (std::vector<double>{0, 0.5, 1, 1}));
    const auto& effect = dynamic_cast<ParametricNote&>(*p.m_notes[0].m_hapticEffect);
    const auto& course = dynamic_cast<AnimationCurve&>(*effect.m_frequencyModulation);
    ASSERT_EQ(course.GetKeyframeCount(), 2);
    EXPECT_EQ(course.m_keyframes[0].m_value, 200.0);
    EXPECT_EQ(course.m_keyframes[1].m_value, 300.0);
    // At 2.5 the local time is 0.5, halfway between the amplitude keys 0 and 1, so the value is
    // 0.5.
    EXPECT_DOUBLE_EQ(p.Evaluate(2.5, false), 0.5);

    double lone[] = {1.5, 0.25, 2.5, 0.75};
    // Without a frequency array the note holds the maximum frequency, here 250 Hz.
    const Melody noFreq(lone, 4, nullptr, 0, 0, 250);
    EXPECT_DOUBLE_EQ(noFreq.GetFrequency(2.0, true, false), 250.0);
    double tooShort[] = {1.0};
    // A single double is refused before any shifting, so the caller's array keeps its 1.0.
    EXPECT_EQ(Melody(tooShort, 1, nullptr, 0, 0, 1).GetNoteCount(), 0);
    EXPECT_EQ(tooShort[0], 1.0);
    // A null amplitude array gives no note, even when a frequency array is given.
    EXPECT_EQ(Melody(nullptr, 4, freq, 4, 0, 1).GetNoteCount(), 0);
    // An odd count: the trailing time is shifted with the others; the length is the element
    // before the last, here a value.
    std::vector<double> odd = {1, 0, 2, 0.5, 3};
    const Melody o(odd.data(), 5, nullptr, 0, 0, 1);
    EXPECT_EQ(odd, (std::vector<double>{0, 0, 1, 0.5, 2}));
    EXPECT_EQ(o.m_notes[0].GetLength(), 0.5);
}

// The triples make bursts at 0.1, 0.5 and 1.1 with gains 0.8, 1 and 0.6. The flat note inserted at
// index 1 moves the bursts to indices 0, 2 and 3.
TEST(Melody, TransientRecords)
{
    Melody m(std::vector<double>{0.1, 0.8, 5, 0.5, 1, 5, 1.1, 0.6, 0}.data(), 9);
    m.m_notes.insert(m.m_notes.begin() + 1, Flat(0.2, 0.1, 1, 100));
    // The output starts with 42 to show that records are appended after the existing content.
    std::vector<double> out = {42};
    EXPECT_TRUE(m.AppendTransients(0.1, 1, &out));
    // The window [0.1, 1.1) holds the bursts at 0.1 and 0.5 but not the one at 1.1. Each burst
    // gives its offset, gain, mean frequency 1/0.011 and type 0.
    const std::vector<double> expected = {42, 0, 0.8, 1 / 0.011, 0, 0.4, 1, 1 / 0.011, 0};
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-9) << i;
    // Counting uses the same half-open window: [0, 2) holds all three bursts, and [0.11, 0.21)
    // holds none.
    EXPECT_EQ(m.CountTransients(0.1, 1), 2);
    EXPECT_EQ(m.CountTransients(0.0, 2), 3);
    EXPECT_EQ(m.CountTransients(0.11, 0.1), 0);

    m.m_gain = 0.5;
    out.clear();
    // Only the burst at 1.1 lies in [1.0, 1.5), giving offset 0.1 and gain 0.6 × 0.5 = 0.3.
    EXPECT_TRUE(m.AppendTransients(1.0, 0.5, &out));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out[0], 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(out[1], 0.3);
    // False comes back with no transient in the window, a null output vector, an empty melody, or
    // a muted melody.
    EXPECT_FALSE(m.AppendTransients(5.0, 1, &out));
    EXPECT_FALSE(m.AppendTransients(0.0, 2, nullptr));
    EXPECT_FALSE(Melody().AppendTransients(0.0, 2, &out));
    m.m_mute = true;
    EXPECT_FALSE(m.AppendTransients(0.0, 2, &out));
    EXPECT_EQ(m.CountTransients(0.0, 2), 3); // mute not consulted

    // Parallel arrays: absolute times, note indices counted over every note, capacity honoured.
    double times[3], gains[3], freqs[3];
    int types[3], melodies[3] = {-7, -7, -7}, notes[3] = {-7, -7, -7};
    // Three transients lie in [0, 2), but writing starts at slot 1 of arrays of three. Slots 1 and
    // 2 get the bursts at 0.1 and 0.5, with absolute times, gain 0.8 × 0.5 = 0.4, melody index 4
    // and note indices 0 and 2. Slot 0 keeps its -7. The melody is muted here, yet the transients
    // are still collected.
    EXPECT_EQ(m.CollectTransients(0.0, 2, 1, 3, times, gains, freqs, types, melodies, notes, 4), 3);
    EXPECT_EQ(times[1], 0.1);
    EXPECT_EQ(times[2], 0.5);
    EXPECT_DOUBLE_EQ(gains[1], 0.4);
    EXPECT_EQ(types[2], 0);
    EXPECT_EQ(melodies[1], 4);
    EXPECT_EQ(notes[1], 0);
    EXPECT_EQ(notes[2], 2);
    EXPECT_EQ(melodies[0], -7);
    // The result is -1 when the starting slot is not below the capacity, when an output array is
    // null, or when the melody has no notes.
    EXPECT_EQ(m.CollectTransients(0.0, 2, 3, 3, times, gains, freqs, types, nullptr, nullptr, 0), -1);
    EXPECT_EQ(m.CollectTransients(0.0, 2, 0, 3, nullptr, gains, freqs, types, nullptr, nullptr, 0), -1);
    EXPECT_EQ(Melody().CollectTransients(0.0, 2, 0, 3, times, gains, freqs, types, nullptr, nullptr, 0), -1);
    // The window [0.3, 2.3) holds two bursts, at 0.5 and 1.1.
    EXPECT_EQ(m.CollectTransients(0.3, 2, 0, 3, times, gains, freqs, types, melodies, nullptr, 9), 2);
    EXPECT_EQ(melodies[0], -7); // indices are written only when both arrays are given
}

// The melody holds [0, 1) and [2, 3). The cases test the gap, an overlap into the second note, a
// time inside the first note, a time after the last note, and the second note's exact start.
TEST(Melody, AddNoteKeepsOrderAndRoom)
{
    struct Case { double t, length; bool force; int result; int count; };
    const Case cases[] = {
        {1.0, 1.0, false, 1, 3}, // fits exactly
        {1.5, 1.0, false, -2, 2},
        {1.5, 1.0, true, 1, 3},
        {0.5, 0.2, false, -1, 2}, // inside a note
        {3.0, 5.0, false, 2, 3},
        {2.0, 0.5, false, -2, 2}, // at an existing start: no room
        {2.0, 0.5, true, 1, 3},
    };
    for (const Case& c : cases) {
        Melody m = Of({Flat(0, 1, 0.5, 100), Flat(2, 1, 0.5, 100)});
        const Note n = Flat(0, c.length, 0.9, 100);
        // CanInsertNote is true exactly when an unforced AddNote succeeds. Forced cases expect
        // false even though AddNote then inserts the note.
        EXPECT_EQ(m.CanInsertNote(c.t, c.length), c.result >= 0 && !c.force) << c.t;
        // AddNote returns an index on success, -1 when t lies inside a note, and -2 when there is
        // no room. Forcing inserts the note anyway; at 2.0 it goes in at index 1, before the
        // existing note.
        EXPECT_EQ(m.AddNote(c.t, n, c.force), c.result) << c.t;
        ASSERT_EQ(m.GetNoteCount(), c.count);
        if (c.result >= 0) {
            const Note& added = m.m_notes[static_cast<std::size_t>(c.result)];
            // The note was built at 0, but it takes t as its start.
            EXPECT_EQ(added.GetStartingPoint(), c.t);
            EXPECT_NE(added.GetEffect(), n.GetEffect()); // a copy with an effect of its own
        }
    }
    Melody empty;
    EXPECT_EQ(empty.AddNote(-3, Flat(0, 1, 1, 1), false), -1); // the walk compares t itself
    // With no notes, t = 0.5 is placed at index 0.
    EXPECT_EQ(empty.AddNote(0.5, Flat(0, 1, 1, 1), false), 0);
    EXPECT_EQ(empty.m_notes[0].GetStartingPoint(), 0.5);
}

// NaN equals NaN and -0.0 differs from 0.0, so the placed notes and the reference notes must match
// down to the sign of zero.
bool SameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// The placer must keep and refuse exactly what successive AddNote calls do, in the same order:
// duplicates, overlaps, negative, huge and endless positions, ascending and descending runs.
TEST(Melody, NotePlacerMatchesSuccessiveAddNote)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Huge positions where start + length rounds to start, or only partly.
    const double special[] = {-1.0, -0.0, 0.0, -1e-300, 1e20, 1e20 + 16384, 9e15, 9e15 + 1,
                              1e300, std::numeric_limits<double>::max(), inf, -inf, nan};
    const double lengths[] = {0.022, 0.004, 0.25, 1.0, 3.0};
    const double oddLengths[] = {0.0, -0.5, nan, inf, 1e300};
    std::mt19937 random(20240611);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    for (int round = 0; round < 400; ++round) {
        Melody reference;
        if (round % 10 == 9) // a melody read unchecked, not in order
            reference = Of({Flat(2, 1, 1, 1), Flat(0.5, 1, 1, 1)});
        else if (round % 10 == 8)
            reference = Of({Flat(0.5, 0.5, 1, 1), Flat(2, 1, 1, 1)});
        else if (round % 10 == 7) // in order, but the first note reaches past the second's start
            reference = Of({Flat(0, 2, 1, 1), Flat(1, 0, 1, 1)});
        // Both melodies start from the same notes; only placed is filled through the placer.
        Melody placed = reference;
        NotePlacer placer(placed);

        // Order 0 draws quarter steps in [-1, 10.75]. Order 1 rises and order 2 falls by up to
        // 0.375 per note. Order 3 steps by -0.5, 0 or +0.5 with occasional random jumps. About one
        // time in eight a special value is used instead.
        const int order = round % 4; // random, ascending, descending, runs
        const int count = 20 + pick(100);
        double run = pick(20) * 0.25;
        for (int i = 0; i < count; ++i) {
            double t;
            if (pick(8) == 0) {
                t = special[pick(static_cast<int>(std::size(special)))];
            } else if (order == 1) {
                t = run += pick(4) * 0.125;
            } else if (order == 2) {
                t = run -= pick(4) * 0.125;
            } else if (order == 3 && pick(4) != 0) {
                t = run += (pick(3) - 1) * 0.5;
            } else {
                t = (pick(48) - 4) * 0.25;
            }
            double length = lengths[pick(static_cast<int>(std::size(lengths)))];
            // Every fifth round sometimes uses a zero, negative, NaN, infinite or huge length.
            if (round % 5 == 4 && pick(6) == 0)
                length = oddLengths[pick(static_cast<int>(std::size(oddLengths)))];
            Note note(pick(3) * 1.0, length,
                      std::make_shared<Transient>(pick(2) ? TransientSimple : TransientDegressive),
                      pick(2));
            note.SetGain(i); // tells the notes apart
            const int expected = reference.AddNote(t, note, false);
            // The placer returns 0 where AddNote returns an index, and the same negative code
            // where AddNote refuses.
            ASSERT_EQ(placer.Add(t, note), expected < 0 ? expected : 0)
                << "round " << round << " note " << i << " at " << t << " length " << length;
            if (pick(40) == 0)
                placer.Finish(); // the melody is readable in between; placing goes on
        }
        // Finish is called before comparing, and the notes are then checked field by field in
        // storage order.
        placer.Finish();

        ASSERT_EQ(placed.GetNoteCount(), reference.GetNoteCount()) << "round " << round;
        for (std::size_t i = 0; i < placed.m_notes.size(); ++i) {
            const Note& a = placed.m_notes[i];
            const Note& b = reference.m_notes[i];
            EXPECT_TRUE(SameDouble(a.m_startingPoint, b.m_startingPoint)) << round << ":" << i;
            EXPECT_TRUE(SameDouble(a.m_length, b.m_length)) << round << ":" << i;
            EXPECT_EQ(a.m_gain, b.m_gain) << round << ":" << i;
            EXPECT_EQ(a.m_priority, b.m_priority) << round << ":" << i;
            ASSERT_EQ(a.GetEffectType(), b.GetEffectType());
            if (a.GetEffectType() == EffectTransient) {
                EXPECT_EQ(dynamic_cast<const Transient&>(*a.m_hapticEffect).m_type,
                          dynamic_cast<const Transient&>(*b.m_hapticEffect).m_type);
            }
        }
    }
}

TEST(Melody, RemoveNotesAndSetGains)
{
    Melody m = Of({Flat(0, 1, 1, 1), Flat(1, 1, 1, 1), Flat(2, 1, 1, 1), Flat(3, 1, 1, 1)});
    // Indices outside [0, count) are refused.
    EXPECT_FALSE(m.RemoveNote(4));
    EXPECT_FALSE(m.RemoveNote(-1));
    const int idx[] = {0, 2};
    // With the last argument false, RemoveNotes throws std::logic_error. With true, it removes
    // indices 0 and 2, leaving the notes at 1 and 3.
    try {
        m.RemoveNotes(idx, 2, false);
        ADD_FAILURE() << "expected a logic error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Unordered deletion not implemented.");
    }
    EXPECT_TRUE(m.RemoveNotes(idx, 2, true));
    ASSERT_EQ(m.GetNoteCount(), 2);
    EXPECT_EQ(m.m_notes[0].GetStartingPoint(), 1.0);
    EXPECT_EQ(m.m_notes[1].GetStartingPoint(), 3.0);
    EXPECT_TRUE(m.RemoveNote(1));
    EXPECT_EQ(m.GetNoteCount(), 1);

    // The walk from the last note never meets 9, so 7 and 0 are not reached either.
    Melody f = Of({Flat(0, 1, 1, 1), Flat(1, 1, 1, 1), Flat(2, 1, 1, 1), Flat(3, 1, 1, 1)});
    const int unreachable[] = {0, 7, 9};
    // The call fails and nothing is removed, not even index 0.
    EXPECT_FALSE(f.RemoveNotes(unreachable, 3, true));
    ASSERT_EQ(f.GetNoteCount(), 4);
    EXPECT_EQ(f.m_notes[0].GetStartingPoint(), 0.0);

    Melody g = Of({Flat(0, 1, 1, 1), Flat(1, 1, 1, 1), Flat(2, 1, 1, 1)});
    const int all[] = {0, 1, 2};
    const double one[] = {0.3};
    // A single gain is applied to every listed note. Three gains are set one by one and clamped to
    // [0, 1], so -1 becomes 0 and 4 becomes 1.
    EXPECT_TRUE(g.SetNoteGains(all, 3, one, 1));
    EXPECT_EQ(g.m_notes[2].GetGain(), 0.3);
    const double three[] = {-1, 0.5, 4};
    EXPECT_TRUE(g.SetNoteGains(all, 3, three, 3));
    EXPECT_EQ(g.m_notes[0].GetGain(), 0.0);
    EXPECT_EQ(g.m_notes[1].GetGain(), 0.5);
    EXPECT_EQ(g.m_notes[2].GetGain(), 1.0);
    // A zero index count or a zero gain count is refused.
    EXPECT_FALSE(g.SetNoteGains(all, 0, three, 3));
    EXPECT_FALSE(g.SetNoteGains(all, 3, three, 0));
    const int bad[] = {2, 5, 0};
    const double set[] = {0.1, 0.2, 0.3};
    // Gains are set in list order until index 5 fails. Note 2 already has 0.1 by then, and note 0,
    // listed after the bad index, keeps 0.0.
    EXPECT_FALSE(g.SetNoteGains(bad, 3, set, 3));
    EXPECT_EQ(g.m_notes[2].GetGain(), 0.1); // set before the bad index stays
    EXPECT_EQ(g.m_notes[0].GetGain(), 0.0);
    // Fewer gains than notes listed: refused before anything is read or set.
    const std::vector<double> two = {0.7, 0.8};
    EXPECT_FALSE(g.SetNoteGains(all, 3, two.data(), 2));
    EXPECT_EQ(g.m_notes[0].GetGain(), 0.0);
}

TEST(Melody, LengthAndEmptiness)
{
    // The length is the end of the last note, 2 + 1.5 = 3.5.
    EXPECT_EQ(Of({Flat(0, 1, 1, 1), Flat(2, 1.5, 1, 1)}).GetLength(), 3.5);
    EXPECT_EQ(Melody().GetLength(), 0.0);
    EXPECT_TRUE(Melody().IsEmpty());
    // A null effect in the constructor installs a default effect, so the effect is reset
    // afterwards to leave the note without one.
    Note bare(0, 1, nullptr, 1);
    bare.m_hapticEffect.reset();
    // A melody whose only note has no effect counts as empty; adding one transient note makes it
    // non-empty.
    EXPECT_TRUE(Of({bare}).IsEmpty());
    EXPECT_FALSE(Of({bare, Burst(1, 1)}).IsEmpty());
}

} // namespace
