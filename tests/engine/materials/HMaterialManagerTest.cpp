// The material registry: ids that are never handed out twice, queries for unknown ids, global
// intensity, parametric materials, and updates that fail without harming the material.
#include "engine/materials/HMaterialManager.h"
#include "engine/materials/Sentinels.h"

#include "HapsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Pellora::HapticRenderer {

// Sets the last id handed out, which would otherwise take 2^31 adds to reach its end.
class HMaterialManagerTestAccess {
public:
    // The next add takes this value plus one, so setting kLast - 2 below leaves exactly two ids
    // before the end.
    static void SetLastId(HMaterialManager& r, int id) { r.m_lastId = id; }
};

} // namespace Pellora::HapticRenderer

namespace {

using namespace Pellora::HapticRenderer;
using namespace HapsTestSupport;

// A version-5 document with a texture of one note, 2.0 long with amplitude 0.5, and no vibration
// or stiffness; its texture length reads as 2.0 plus 0.05.
const std::string kTextureOnly =
    R"({"m_version":"5","m_texture":{"m_melodies":[{"m_notes":[{"m_length":2.0,)"
    R"("m_hapticEffect":{"m_amplitudeModulation":{"m_keyframes":[{"m_value":0.5}]}}}]}]}})";

// A failed add still uses up an id: "not json" takes 1 and returns -1, so the next document gets
// 2. Neither delete nor Clear lowers the counter, and parametric materials draw from the same
// counter.
TEST(HMaterialManager, IdsAreNeverHandedOutTwice)
{
    HMaterialManager r;
    const std::string doc = ExampleDocument();
    EXPECT_EQ(r.AddMaterial(doc), 0);
    EXPECT_EQ(r.AddMaterial("not json"), -1);
    EXPECT_EQ(r.AddMaterial(doc), 2);
    EXPECT_EQ(r.GetMaterialCount(), 2);
    // Id 1 was consumed by the failed add, but nothing was stored under it.
    EXPECT_EQ(r.GetMaterial(1), nullptr);
    ASSERT_NE(r.GetMaterial(2), nullptr);
    EXPECT_EQ(r.GetMaterial(2)->GetId(), 2);

    EXPECT_TRUE(r.DeleteMaterial(0));
    // A second delete of the same id reports false.
    EXPECT_FALSE(r.DeleteMaterial(0));
    EXPECT_EQ(r.GetMaterial(0), nullptr);
    // Deleted id 0 is not reused; the counter moves on from 2 to 3.
    EXPECT_EQ(r.AddMaterial(doc), 3);

    r.Clear();
    EXPECT_EQ(r.GetMaterialCount(), 0);
    // Clear empties the registry but keeps the counter, so 3 is followed by 4.
    EXPECT_EQ(r.AddMaterial(doc), 4);
    double amp[] = {0.0, 1.0, 1.0, 1.0};
    EXPECT_EQ(r.AddParametricMaterial(amp, 4, nullptr, 0, 0, 100, nullptr, 0, false), 5);
}

// Once the largest int has been handed out, every further add returns -1, whether it is a document
// or a parametric material.
TEST(HMaterialManager, NoIdIsLeftAfterTheLargestInt)
{
    constexpr int kLast = std::numeric_limits<int>::max();
    HMaterialManager r;
    const std::string doc = ExampleDocument();
    HMaterialManagerTestAccess::SetLastId(r, kLast - 2);
    EXPECT_EQ(r.AddMaterial("not json"), -1); // uses up kLast - 1
    EXPECT_EQ(r.AddMaterial(doc), kLast);
    EXPECT_EQ(r.AddMaterial(doc), -1);
    double amp[] = {0.5, 1.0, 1.5, 0.0};
    EXPECT_EQ(r.AddParametricMaterial(amp, 4, nullptr, 0, 0, 100, nullptr, 0, false), -1);
    EXPECT_EQ(amp[0], 0.5); // nothing was built, so nothing was shifted
    // Only the material under kLast exists; the failed adds stored nothing.
    EXPECT_EQ(r.GetMaterialCount(), 1);
    ASSERT_NE(r.GetMaterial(kLast), nullptr);
    EXPECT_EQ(r.GetMaterial(kLast)->GetId(), kLast);
}

// For the unknown id 7, numeric queries return kNoValue, flag queries return false, and an update
// fails.
TEST(HMaterialManager, QueriesOfUnknownIdsAndMissingPerceptions)
{
    HMaterialManager r;
    EXPECT_EQ(r.GetVibrationAmp(7, 0, true, 0.0), kNoValue);
    EXPECT_EQ(r.GetVibrationFreq(7, 0, true, 0.0), kNoValue);
    EXPECT_EQ(r.GetTextureAmp(7, 0, true, 0.0), kNoValue);
    EXPECT_EQ(r.GetTextureFreq(7, 0, true, 0.0), kNoValue);
    EXPECT_EQ(r.GetStiffnessAmp(7, 0.0), kNoValue);
    EXPECT_EQ(r.GetStiffnessFreq(7, 0.0), kNoValue);
    EXPECT_EQ(r.GetVibrationLength(7), kNoValue);
    EXPECT_EQ(r.GetTextureLength(7), kNoValue);
    EXPECT_FALSE(r.HasTransients(7, Vibration));
    EXPECT_FALSE(r.GetVibrationLoop(7));
    r.SetVibrationLoop(7, true);
    EXPECT_FALSE(r.UpdateMaterial(7, ExampleDocument()));

    const int id = r.AddMaterial(kTextureOnly);
    ASSERT_EQ(id, 0);
    // A known material without a vibration answers 0.0 rather than kNoValue, and its length is
    // -1.0.
    EXPECT_EQ(r.GetVibrationAmp(id, 0, true, 0.1), 0.0);
    EXPECT_EQ(r.GetVibrationLength(id), -1.0);
    EXPECT_NEAR(r.GetTextureAmp(id, 0, true, 1.0), 0.5, 1e-12);
    EXPECT_EQ(r.GetTextureLength(id), 2.05);
    // Stiffness is absent as well, so it reads 0.0.
    EXPECT_EQ(r.GetStiffnessAmp(id, 0.5), 0.0);
}

TEST(HMaterialManager, GlobalIntensityScalesAmplitudes)
{
    HMaterialManager r;
    EXPECT_EQ(r.GetGlobalIntensity(), 1.0);
    const int id = r.AddMaterial(ExampleDocument());
    // Late in the note, so that the doubled value stays below the maximum of 1.0.
    const double full = r.GetVibrationAmp(id, 0, true, 0.19);
    // Below 0.5, doubling stays under the 1.0 ceiling, so the check sees exact scaling and not
    // clamping.
    ASSERT_LT(full, 0.5);
    r.SetGlobalIntensity(2.0);
    EXPECT_NEAR(r.GetVibrationAmp(id, 0, true, 0.19), 2.0 * full, 1e-12);
    // Negative, zero and NaN intensities are all stored as 0.0, which mutes the amplitude.
    for (double bad : {-0.5, 0.0, std::numeric_limits<double>::quiet_NaN()}) {
        r.SetGlobalIntensity(bad);
        EXPECT_EQ(r.GetGlobalIntensity(), 0.0);
        EXPECT_EQ(r.GetVibrationAmp(id, 0, true, 0.1), 0.0);
    }
    // Frequencies take no intensity.
    EXPECT_NEAR(r.GetVibrationFreq(id, HDOn, true, 0.1), 150.0, 1e-12);
}

TEST(HMaterialManager, ParametricMaterialShiftsTheCallersArrays)
{
    HMaterialManager r;
    double amp[] = {0.5, 1.0, 1.5, 0.0};
    double freq[] = {0.5, 0.0, 1.5, 1.0};
    const double triples[] = {0.0, 0.8, 0.0, 0.3, 0.6};
    const int id = r.AddParametricMaterial(amp, 4, freq, 4, 100.0, 200.0, triples, 4, true);
    ASSERT_EQ(id, 0);
    // Even entries are times, shifted in place so that the first becomes 0: 0.5 and 1.5 turn into
    // 0.0 and 1.0.
    EXPECT_EQ(amp[0], 0.0);
    EXPECT_EQ(amp[2], 1.0);
    // freq gets the same shift by its first time, 0.5.
    EXPECT_EQ(freq[0], 0.0);
    EXPECT_EQ(freq[2], 1.0);

    const HMaterial* m = r.GetMaterial(id);
    ASSERT_TRUE(m && m->m_vibration);
    EXPECT_TRUE(m->m_HDFlag);
    EXPECT_TRUE(r.GetVibrationLoop(id));
    ASSERT_EQ(m->m_vibration->m_melodies.size(), 2u);
    EXPECT_TRUE(m->m_vibration->m_melodies[0].m_notes.empty()); // 4 is no multiple of 3
    const Note& note = m->m_vibration->m_melodies[1].m_notes.at(0);
    // The note keeps the unshifted start 0.5 and lasts 1.5 − 0.5 = 1.0.
    EXPECT_EQ(note.m_startingPoint, 0.5);
    EXPECT_EQ(note.m_length, 1.0);
    // The loop flag can be cleared through the registry after construction.
    r.SetVibrationLoop(id, false);
    EXPECT_FALSE(r.GetVibrationLoop(id));
}

TEST(HMaterialManager, UpdateReplacesOnlyOnSuccess)
{
    HMaterialManager r;
    const int first = r.AddMaterial(ExampleDocument());
    const int id = r.AddMaterial(ExampleDocument());
    // A start time set on the registered material, which a successful update keeps.
    r.GetMaterial(id)->m_startTime = 0.25f;
    const double length = r.GetVibrationLength(id);

    // Fails after its perceptions were read: the registered material must not be touched.
    const std::string halfway =
        R"({"m_version":"5","m_description":"new","m_gain":"1","m_texture":{"m_melodies":)"
        R"([{"m_notes":[{"m_length":2.0}]}]}})";
    // Text that does not parse, a document that fails partway through, and one with an unsupported
    // version key.
    for (const std::string& bad : {std::string("not json"), halfway, std::string("{\"version\":\"9\"}")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(r.UpdateMaterial(id, bad));
        const HMaterial* m = r.GetMaterial(id);
        ASSERT_NE(m, nullptr);
        // The description stays empty instead of taking "new" from the half-read document.
        EXPECT_EQ(m->m_description, "");
        EXPECT_EQ(r.GetVibrationLength(id), length);
        EXPECT_EQ(r.GetTextureLength(id), -1.0);
    }

    // Success replaces the perceptions (the vibration is gone, the texture length is 2.05) but
    // keeps the id, the start time and the count, and the other material is untouched.
    EXPECT_TRUE(r.UpdateMaterial(id, kTextureOnly));
    EXPECT_EQ(r.GetMaterialCount(), 2);
    const HMaterial* m = r.GetMaterial(id);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetId(), id);
    EXPECT_EQ(m->m_startTime, 0.25f);
    EXPECT_EQ(r.GetVibrationLength(id), -1.0);
    EXPECT_EQ(r.GetTextureLength(id), 2.05);
    EXPECT_EQ(r.GetVibrationLength(first), length);
}

} // namespace
