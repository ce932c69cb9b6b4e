// Materials: HD resolution, length units, the queries by perception type, and whole materials
// built in code (overlapping priorities, a looping texture, a muted melody) against hand values.
#include "engine/materials/HMaterial.h"
#include "engine/materials/Sentinels.h"

#include "ModelBuilders.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Pellora::HapticRenderer;
using namespace ModelBuilders;



// A ramp from 0 to 1 over [0, 20) document units.
Perception Ramp20()
{
    // Amplitude keyframes rise from 0 at position 0 to 1 at position 20, so position 12 evaluates
    // to 12 / 20 = 0.6.
    return With({Melody(), Of({Note(0, 20, Effect(Keys({{0, 0}, {20, 1}}), nullptr), 1)})});
}

TEST(HMaterial, DefaultsAndParametricConstruction)
{
    const HMaterial m;
    EXPECT_TRUE(m.IsValid());
    EXPECT_TRUE(m.m_enabled);
    EXPECT_EQ(m.m_startTime, 0.0f);
    EXPECT_EQ(m.GetId(), -1);
    EXPECT_EQ(m.m_version, "5");
    EXPECT_EQ(m.m_description, "");
    EXPECT_EQ(m.m_length_unit, 0);
    EXPECT_EQ(m.m_time_unit, 0);
    EXPECT_EQ(m.GetGain(), 1.0);
    EXPECT_TRUE(m.m_HDFlag);
    EXPECT_FALSE(m.m_vibration || m.m_texture || m.m_stiffness);
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetVibrationLength(), -1.0);
    EXPECT_EQ(m.GetTextureLength(), -1.0);

    double amp[] = {0.5, 1, 1.5, 1};
    double freq[] = {0.5, 0.25, 1.5, 0.25};
    const double triples[] = {0.2, 0.5, 0};
    // Even array entries are times. The frequency values 0.25 become 100 Hz over the range 0 to
    // 400, and the three values of triples make one complete transient.
    const HMaterial p(7, amp, 4, freq, 4, 0, 400, triples, 3, false);
    EXPECT_EQ(p.GetId(), 7);
    // The HD flag is set even though the last argument is false.
    EXPECT_TRUE(p.m_HDFlag);
    ASSERT_TRUE(p.m_vibration.has_value());
    EXPECT_FALSE(p.m_texture.has_value());
    // 1.5 minus the first time, 0.5.
    EXPECT_EQ(amp[2], 1.0); // shifted in place
    EXPECT_EQ(freq[0], 0.0);
    // The note runs from 0.5 to 1.5, and the reported length adds 0.05 to that end.
    EXPECT_DOUBLE_EQ(p.GetVibrationLength(), 1.5 + 0.05);
    // HD by the material's own flag: the 100 Hz carrier sounds under the envelope at mode 0.
    EXPECT_NEAR(p.GetVibrationAmp(0.5 + 0.0025, 1.0, false, 0), 1.0, 1e-12);
    // Mode 1 is not HD, so it returns the bare envelope 1.0.
    EXPECT_DOUBLE_EQ(p.GetVibrationAmp(0.5 + 0.0025, 1.0, false, 1), 1.0);
    // 0.0075 is three quarters of a period, where the carrier reaches −1.
    EXPECT_NEAR(p.GetVibrationAmp(0.5 + 0.0075, 1.0, false, 0), -1.0, 1e-12);
    EXPECT_DOUBLE_EQ(p.GetVibrationAmp(0.5 + 0.0075, 1.0, false, 1), 1.0);
    EXPECT_DOUBLE_EQ(p.GetVibrationFreq(1.0, false, 0), 100.0);
    // One complete triple means a transient is present.
    EXPECT_TRUE(p.HasTransients(2));
}

TEST(HMaterial, HdResolution)
{
    // Without the flag only mode 2 is HD, and modes 5 and −1 are not. With the flag, modes 0, 2
    // and 3 are HD and mode 1 is not.
    struct Case { int mode; bool flag; bool hd; };
    const Case cases[] = {
        {0, false, false}, {1, false, false}, {2, false, true}, {5, false, false}, {-1, false, false},
        {0, true, true}, {1, true, false}, {2, true, true}, {3, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HMaterial::ResolveHDMode(c.mode, c.flag), c.hd) << c.mode << " " << c.flag;
        HMaterial m;
        m.m_HDFlag = c.flag;
        m.m_vibration = With({Melody(), Of({Flat(0, 1, 1, 150)})});
        // A frequency is reported only under HD: 150 when the mode resolves to HD, 0.0 otherwise.
        EXPECT_EQ(m.GetVibrationFreq(0.5, true, c.mode), c.hd ? 150.0 : 0.0) << c.mode;
        EXPECT_EQ(m.GetFrequency(Vibration, 0.5, true, c.mode), c.hd ? 150.0 : 0.0);
    }
}

TEST(HMaterial, LengthUnitsScaleTextureAndStiffnessPositions)
{
    // Positions passed to the texture and stiffness getters are multiplied by the unit's scale.
    // Units 0, 7 and −1 scale by 1.
    struct Case { int unit; double scale; };
    const Case cases[] = {
        {0, 1.0}, {1, 10.0}, {2, 100.0}, {3, 1000.0}, {4, 39.37007874015748},
        {5, 3.280839895013123}, {6, 1.0936132983377078}, {7, 1.0}, {-1, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(LengthUnitScale(c.unit), c.scale) << c.unit;
        HMaterial m;
        m.m_HDFlag = false;
        m.m_length_unit = c.unit;
        m.m_texture = Ramp20();
        m.m_stiffness = Ramp20();
        // For unit 1: 0.012 × 10 = 0.12 on the ramp, which gives 0.12 / 20 = 0.006.
        const double expected = 0.012 * c.scale / 20;
        EXPECT_DOUBLE_EQ(m.GetTextureAmp(0.012, 1.0, true, 0), expected) << c.unit;
        EXPECT_DOUBLE_EQ(m.GetStiffnessAmp(0.012, 1.0, true, 0), expected) << c.unit;
        // By type the abscissa is taken as it is.
        EXPECT_DOUBLE_EQ(m.Evaluate(Texture, 0.012, 1.0, true, 0), 0.0006) << c.unit;
        EXPECT_DOUBLE_EQ(m.Evaluate(Stiffness, 0.012, 1.0, true, 0), 0.0006) << c.unit;
    }
    HMaterial mm;
    mm.m_length_unit = Millimetres;
    // The notes span 10 to 15 and 0 to 5 document units.
    mm.m_texture = With({Melody(), Of({Flat(10, 5, 1, 80)})});
    mm.m_stiffness = With({Melody(), Of({Flat(0, 5, 1, 60)})});
    EXPECT_DOUBLE_EQ(mm.GetTextureFreq(0.012, true, 2), 80.0);  // at 12 mm
    EXPECT_EQ(mm.GetTextureFreq(0.009, true, 2), 0.0);          // at 9 mm: no note
    EXPECT_DOUBLE_EQ(mm.GetStiffnessFreq(0.004, true, 2), 60.0);
    // 0.006 is 6 mm, past the stiffness note's end at 5.
    EXPECT_EQ(mm.GetStiffnessFreq(0.006, true, 2), 0.0);
}

TEST(HMaterial, QueriesByTypeAndAbsentPerceptions)
{
    HMaterial m;
    m.m_HDFlag = false;
    m.m_vibration = With({Melody(), Of({Flat(0, 1, 0.4, 120)}), Of({Flat(0, 1, 0.2, 180)})});
    for (int bad : {3, -1, 9}) {
        // For an out-of-range type, Evaluate returns −9999.0 and the other queries return null,
        // empty, 0.0 or false.
        EXPECT_EQ(m.Evaluate(bad, 0.5, 1.0, true, 0), -9999.0);
        EXPECT_EQ(m.GetPerception(bad), nullptr);
        EXPECT_TRUE(m.EvaluateMelodies(bad, 0.5, 1.0, true, 0).empty());
        EXPECT_EQ(m.GetFrequency(bad, 0.5, true, 2), 0.0);
        EXPECT_TRUE(m.GetFrequencies(bad, 0.5, true, 2).empty());
        EXPECT_FALSE(m.HasTransients(bad));
    }
    // An absent perception evaluates to 0.0, not the −9999.0 of an unknown type.
    EXPECT_EQ(m.Evaluate(Texture, 0.5, 1.0, true, 0), 0.0);
    EXPECT_EQ(m.GetTextureAmp(0.5, 1.0, true, 0), 0.0);
    EXPECT_EQ(m.GetStiffnessAmp(0.5, 1.0, true, 0), 0.0);
    EXPECT_EQ(m.GetTextureFreq(0.5, true, 2), 0.0);
    EXPECT_EQ(m.GetPerception(Texture), nullptr);
    EXPECT_EQ(m.GetPerception(Vibration), &*m.m_vibration);

    // 0.4 and 0.2 sound together: their sum 0.6, scaled by 0.5, gives 0.3.
    EXPECT_DOUBLE_EQ(m.Evaluate(Vibration, 0.5, 0.5, true, 0), 0.3);
    EXPECT_EQ(m.EvaluateMelodies(Vibration, 0.5, 1.0, true, 0), (std::vector<double>{0.4, 0.2}));
    std::vector<double> reused = {1, 2, 3};
    // An absent perception clears the vector passed in.
    m.EvaluateMelodies(Stiffness, 0.5, 1.0, true, 0, reused);
    EXPECT_TRUE(reused.empty());
    EXPECT_EQ(m.GetFrequencies(Vibration, 0.5, true, 2), (std::vector<double>{120.0, 180.0}));
    // Mode 0 with the flag off is not HD, so no frequencies are listed.
    EXPECT_TRUE(m.GetFrequencies(Vibration, 0.5, true, 0).empty());
    m.GetFrequencies(Vibration, 0.5, true, 2, reused);
    EXPECT_EQ(reused, (std::vector<double>{120.0, 180.0}));

    // Transients: melody 0 holding any note counts; transients in later melodies do not.
    EXPECT_FALSE(m.HasTransients(Vibration));
    m.m_vibration->m_melodies[1].m_notes.push_back(Burst(2, 1));
    EXPECT_FALSE(m.HasTransients(Vibration));
    m.m_vibration->m_melodies[0].m_notes.push_back(Flat(3, 1, 1, 1));
    EXPECT_TRUE(m.HasTransients(Vibration));
    EXPECT_FALSE(m.HasTransients(Texture));

    EXPECT_FALSE(m.IsEmpty());
    HMaterial empty;
    // A perception whose only melody has no notes still leaves the material empty.
    empty.m_texture = With({Melody()});
    EXPECT_TRUE(empty.IsEmpty());

    EXPECT_TRUE(IsJsonText("{\"a\":1}"));
    EXPECT_FALSE(IsJsonText(" {"));
    EXPECT_FALSE(IsJsonText(""));
    EXPECT_FALSE(IsJsonText(nullptr));
}

TEST(HMaterial, LoopFlagAndAmplitudeFromStart)
{
    HMaterial m;
    EXPECT_FALSE(m.GetVibrationLoop());
    m.SetVibrationLoop(true); // no vibration: nothing
    EXPECT_EQ(m.GetVibrationAmpFromStart(0.5, 1.0, true, 1), 0.0);
    m.m_vibration = With({Melody(), Of({Note(0, 1, Effect(Keys({{0, 0}, {1, 1}}), nullptr), 1)})});
    EXPECT_FALSE(m.GetVibrationLoop());

    // Rounded to single precision.
    EXPECT_EQ(m.GetVibrationAmpFromStart(0.1, 1.0, true, 1), 0.10000000149011612);
    // A negative start takes the first instant asked.
    m.m_startTime = -1.0f;
    // The first query sets the start to 2.0 and reads elapsed time 0, so the amplitude is 0; the
    // query at 2.5 is then 0.5 into the note.
    EXPECT_EQ(m.GetVibrationAmpFromStart(2.0, 1.0, true, 1), 0.0);
    EXPECT_EQ(m.m_startTime, 2.0f);
    EXPECT_EQ(m.GetVibrationAmpFromStart(2.5, 1.0, true, 1), 0.5);
    // Looping restarts from 0.
    m.SetVibrationLoop(true);
    EXPECT_TRUE(m.GetVibrationLoop());
    EXPECT_EQ(m.GetVibrationAmpFromStart(2.25, 1.0, true, 1), 0.25);
    // The start time reads 0 again after the looping query.
    EXPECT_EQ(m.m_startTime, 0.0f);
    m.m_enabled = false;
    // A disabled material returns 0.0 at any time.
    EXPECT_EQ(m.GetVibrationAmpFromStart(2.25, 1.0, true, 1), 0.0);
}

// Two melodies with overlapping notes of different priority and a transient track.
HMaterial OverlappingVibration(int firstPriority, int secondPriority)
{
    HMaterial m;
    m.m_HDFlag = false;
    m.m_gain = 0.8; // enters neither the amplitude nor the transient records here
    // Melody 0 holds a burst at 1.2. Melody 1 sounds 0.5 from 0 to 1, and melody 2 sounds 0.3 from
    // 0.5 to 1.5, both scaled by the perception gain 0.5.
    Perception v = With({Of({Burst(1.2, 0.9)}),
                         Of({Flat(0.0, 1.0, 0.5, 100, firstPriority)}),
                         Of({Flat(0.5, 1.0, 0.3, 200, secondPriority)})});
    v.m_gain = 0.5;
    m.m_vibration = v;
    return m;
}

TEST(HMaterialFixtures, OverlappingPrioritiesAndTransients)
{
    // With priorities 2 and 1, where both melodies sound, the one with the lower number replaces
    // the mix.
    const HMaterial m = OverlappingVibration(2, 1);
    struct Case { double t; bool transients; double amplitude; };
    const Case cases[] = {
        {0.25, true, 0.5 * 0.5},  // the first melody alone
        {0.75, true, 0.3 * 0.5},  // both: priority 1 clears and claims the mix
        {1.21, true, 0.9 * 0.5},  // the transient overrides (Simple without HD: 1 × 0.9)
        {1.21, false, 0.3 * 0.5},
        {1.6, true, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(m.GetVibrationAmp(c.t, 1.0, c.transients, 0), c.amplitude) << c.t;

    const HMaterial reversed = OverlappingVibration(1, 2);
    // With the priorities reversed, the first melody wins: 0.5 × 0.5.
    EXPECT_DOUBLE_EQ(reversed.GetVibrationAmp(0.75, 1.0, true, 0), 0.5 * 0.5);
    const HMaterial equal = OverlappingVibration(1, 1);
    // Equal priorities add: (0.5 + 0.3) × 0.5 = 0.4.
    EXPECT_DOUBLE_EQ(equal.GetVibrationAmp(0.75, 1.0, true, 0), 0.8 * 0.5);
    // 0.8 × 2 = 1.6 is clamped to 1.0, and the perception gain 0.5 then gives 0.5.
    EXPECT_DOUBLE_EQ(equal.GetVibrationAmp(0.75, 2.0, true, 0), 0.5); // clamped after the maximum

    // Frequencies take no priority: the mean of both, or the list of both.
    EXPECT_DOUBLE_EQ(m.GetVibrationFreq(0.75, true, 2), 150.0);
    EXPECT_EQ(m.GetFrequencies(Vibration, 0.75, true, 2), (std::vector<double>{100.0, 200.0}));
    // The burst's 1/0.011 Hz and melody 2's 200 Hz are averaged, yet the list holds a single
    // entry.
    EXPECT_NEAR(m.GetVibrationFreq(1.21, true, 2), (1 / 0.011 + 200.0) / 2, 1e-9);
    EXPECT_EQ(m.GetFrequencies(Vibration, 1.21, true, 2).size(), 1u);
    // Melodies for rendering: no priority either.
    EXPECT_EQ(m.EvaluateMelodies(Vibration, 0.75, 1.0, true, 0),
              (std::vector<double>{0.5 * 0.5, 0.3 * 0.5}));

    std::vector<double> records;
    // Each transient appends four values: its time after 1.0 (1.2 − 1.0 = 0.2), its amplitude 0.9
    // × 0.5, its frequency 1/0.011 and 0.0.
    EXPECT_TRUE(m.m_vibration->AppendTransients(1.0, 0.5, &records));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_NEAR(records[0], 0.2, 1e-12);
    EXPECT_DOUBLE_EQ(records[1], 0.9 * 0.5);
    EXPECT_NEAR(records[2], 1 / 0.011, 1e-9);
    EXPECT_EQ(records[3], 0.0);
}

TEST(HMaterialFixtures, LoopingTexture)
{
    HMaterial m;
    m.m_HDFlag = false;
    m.m_length_unit = Centimetres;
    // One note over 0 to 2 centimetres, with amplitude rising from 0 to 1 and frequency from 40 to
    // 80.
    Perception texture = With({Melody(), Of({Note(0, 2, Effect(Keys({{0, 0}, {2, 1}}), Keys({{0, 40}, {2, 80}})), 1)})});
    texture.SetLoop(true);
    m.m_texture = texture;
    EXPECT_EQ(m.GetTextureLength(), 2.0);
    // 5 cm wraps to 1 cm; 3.1 cm to 3.1f − 2 = 1.0999999046325684 (single precision).
    EXPECT_DOUBLE_EQ(m.GetTextureAmp(0.05, 1.0, true, 0), 0.5);
    EXPECT_DOUBLE_EQ(m.GetTextureAmp(0.031, 1.0, true, 0), 1.0999999046325684 / 2);
    // 5 cm wraps to 1, halfway along the note: 40 + (80 − 40) / 2 = 60.
    EXPECT_DOUBLE_EQ(m.GetTextureFreq(0.05, true, 2), 60.0);
    // A negative position gives 0.0 instead of wrapping.
    EXPECT_EQ(m.GetTextureAmp(-0.005, 1.0, true, 0), 0.0);
    // Unscaled by type: 5 document units wrap to 1.
    EXPECT_DOUBLE_EQ(m.Evaluate(Texture, 5.0, 1.0, true, 0), 0.5);
    EXPECT_DOUBLE_EQ(m.GetFrequency(Texture, 5.0, true, 2), 60.0);
}

TEST(HMaterialFixtures, MutedMelody)
{
    HMaterial m;
    m.m_HDFlag = false;
    // Melody 1 has priority 0 and would otherwise outrank melody 2's priority 1.
    Perception v = With({Melody(), Of({Flat(0, 1, 0.7, 300, 0)}), Of({Flat(0, 1, 0.2, 100, 1)})});
    v.m_melodies[1].m_mute = true;
    m.m_vibration = v;
    // The muted melody neither sounds nor outranks the other.
    EXPECT_DOUBLE_EQ(m.GetVibrationAmp(0.5, 1.0, true, 0), 0.2);
    EXPECT_EQ(m.EvaluateMelodies(Vibration, 0.5, 1.0, true, 0), (std::vector<double>{0.2}));
    EXPECT_DOUBLE_EQ(m.GetVibrationFreq(0.5, true, 2), 100.0);
    EXPECT_EQ(m.GetFrequencies(Vibration, 0.5, true, 2), (std::vector<double>{100.0}));
    // The perception's mean frequency skips the muted melody.
    EXPECT_DOUBLE_EQ(m.m_vibration->GetMeanFrequency(0.5, true, true), 100.0);
    // The melody itself still reports its mean frequency.
    EXPECT_DOUBLE_EQ(m.m_vibration->m_melodies[1].GetMeanFrequency(0.5, true, true), 300.0);
    m.m_vibration->m_melodies[2].m_mute = true;
    // With both melodies muted, nothing sounds and the frequency drops to 0.0.
    EXPECT_EQ(m.GetVibrationAmp(0.5, 1.0, true, 0), 0.0);
    EXPECT_EQ(m.GetVibrationFreq(0.5, true, 2), 0.0);
}

} // namespace
