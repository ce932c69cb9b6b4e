// Materials through the exports: adding starts the engine, ids, updates, deletion, the global
// intensity and the queries, compared with a registry of the model's own.
#include "ApiFixture.h"

#include "engine/api/MaterialTransients.h"

#include <functional>

namespace {

using namespace ApiTests;
using Pellora::HapticRenderer::HMaterialManager;

// The material text is read once into a static and returned by reference, so every c_str() passed
// to an export points into the same live string.
const std::string& Example()
{
    static const std::string text = MaterialText("example_v5.haps");
    return text;
}

// The inverse of FailureValuesTest's probe: the frame size for no parts is -1 only when there is
// no engine.
bool Initialised()
{
    return GetFrameSize(nullptr, 0) != -1;
}

// AddHM and UpdateHM with null or empty text fail without starting the engine. Given real text,
// both start it, even when the update itself fails.
TEST(MaterialExports, AddingStartsTheEngineOnlyForText)
{
    Quit();
    EXPECT_EQ(AddHM(nullptr), -1);
    EXPECT_EQ(AddHM(""), -1);
    EXPECT_FALSE(UpdateHM(0, nullptr));
    EXPECT_FALSE(UpdateHM(0, ""));
    EXPECT_FALSE(Initialised());

    ASSERT_FALSE(Example().empty());
    EXPECT_EQ(AddHM(Example().c_str()), 0);
    EXPECT_TRUE(Initialised());
    // 1.0 rather than the -1.0 failure value shows that the add made more than the body tree.
    EXPECT_EQ(GetGlobalIntensity(), 1.0); // registry and event manager are there too
    Quit();
    EXPECT_FALSE(UpdateHM(0, Example().c_str())); // starts the engine, which holds no material 0
    EXPECT_TRUE(Initialised());
    Quit();
}

// Ids count up and are not reused: the failed add takes 1, the deleted 0 stays retired, and the
// next add gets 3. Only Quit resets the numbering.
TEST_F(Engine, IdsAreNeverReusedUntilQuit)
{
    EXPECT_EQ(AddHM(Example().c_str()), 0);
    EXPECT_EQ(AddHM("not a document"), -1); // uses up id 1
    EXPECT_EQ(AddHM(Example().c_str()), 2);
    EXPECT_TRUE(DeleteHM(0));
    // Repeated deletion fails, and so does deleting id 1, which the failed add used up without
    // making a material.
    EXPECT_FALSE(DeleteHM(0));
    EXPECT_FALSE(DeleteHM(1));
    // An unknown id answers -999.0 while the engine runs. After Quit, the answer is the no-engine
    // -1.0 (see the check after Quit below).
    EXPECT_EQ(GetVibrationLength(0), -999.0);
    EXPECT_EQ(AddHM(Example().c_str()), 3);

    // A good update keeps id 2. "{" and the never-issued id 7 are refused, and after the failed
    // update id 2 still answers the example's length.
    EXPECT_TRUE(UpdateHM(2, Example().c_str()));
    EXPECT_FALSE(UpdateHM(2, "{"));
    EXPECT_FALSE(UpdateHM(7, Example().c_str()));
    EXPECT_NEAR(GetVibrationLength(2), 0.251147, 1e-12); // the note, then the tail of a non-looping vibration

    Quit();
    EXPECT_EQ(GetVibrationAmp(2, 0.0), -1.0);
    // A restart numbers materials from 0 again.
    ASSERT_TRUE(Init());
    EXPECT_EQ(AddHM(Example().c_str()), 0);
}

// Negative values are raised to 0.0, but 1.7 is kept, so only the lower bound applies. With no
// engine the setter has no effect and the getter stays at -1.0.
TEST_F(Engine, GlobalIntensityIsNeverNegative)
{
    EXPECT_EQ(GetGlobalIntensity(), 1.0);
    SetGlobalIntensity(-2.0);
    EXPECT_EQ(GetGlobalIntensity(), 0.0);
    SetGlobalIntensity(1.7);
    EXPECT_EQ(GetGlobalIntensity(), 1.7);
    Quit();
    EXPECT_EQ(GetGlobalIntensity(), -1.0);
    SetGlobalIntensity(0.5);
    EXPECT_EQ(GetGlobalIntensity(), -1.0);
}

// Every query answers what the model's registry answers for the same material and arguments.
TEST_F(Engine, QueriesAnswerAsTheRegistry)
{
    // A separate model registry is loaded with the same text, so both sides hold id 0. Both get
    // the same 0.8 global intensity because the amplitude queries scale by it.
    HMaterialManager reference;
    ASSERT_EQ(reference.AddMaterial(Example()), 0);
    ASSERT_EQ(AddHM(Example().c_str()), 0);
    SetGlobalIntensity(0.8);
    reference.SetGlobalIntensity(0.8);

    using Export = std::function<double(int, double)>;
    using Model = std::function<double(const HMaterialManager&, int, double)>;
    // Pairs an export with the model call it must equal. The plain exports map to the model with
    // an integer of 0 and true, and the Advanced ones pass their int and bool through.
    struct Query {
        const char* name;
        Export viaExport;
        Model viaModel;
    };
    const Query queries[] = {
        {"GetVibrationAmp", GetVibrationAmp, [](auto& r, int id, double x) { return r.GetVibrationAmp(id, 0, true, x); }},
        {"GetVibrationAmpAdvanced", [](int id, double x) { return GetVibrationAmpAdvanced(id, x, 2, false); },
         [](auto& r, int id, double x) { return r.GetVibrationAmp(id, 2, false, x); }},
        {"GetVibrationFreq", GetVibrationFreq, [](auto& r, int id, double x) { return r.GetVibrationFreq(id, 0, true, x); }},
        {"GetVibrationFreqAdvanced", [](int id, double x) { return GetVibrationFreqAdvanced(id, x, 1, true); },
         [](auto& r, int id, double x) { return r.GetVibrationFreq(id, 1, true, x); }},
        {"GetVibrationLength", [](int id, double) { return GetVibrationLength(id); },
         [](auto& r, int id, double) { return r.GetVibrationLength(id); }},
        {"GetTextureAmp", GetTextureAmp, [](auto& r, int id, double x) { return r.GetTextureAmp(id, 0, true, x); }},
        {"GetTextureAmpAdvanced", [](int id, double x) { return GetTextureAmpAdvanced(id, x, 2, false); },
         [](auto& r, int id, double x) { return r.GetTextureAmp(id, 2, false, x); }},
        {"GetTextureFreq", GetTextureFreq, [](auto& r, int id, double x) { return r.GetTextureFreq(id, 0, true, x); }},
        {"GetTextureFreqAdvanced", [](int id, double x) { return GetTextureFreqAdvanced(id, x, 2, true); },
         [](auto& r, int id, double x) { return r.GetTextureFreq(id, 2, true, x); }},
        {"GetTextureLength", [](int id, double) { return GetTextureLength(id); },
         [](auto& r, int id, double) { return r.GetTextureLength(id); }},
        {"GetStiffnessAmp", GetStiffnessAmp, [](auto& r, int id, double x) { return r.GetStiffnessAmp(id, x); }},
        {"GetStiffnessFreq", GetStiffnessFreq, [](auto& r, int id, double x) { return r.GetStiffnessFreq(id, x); }},
    };
    // The grid covers id 5, which neither side holds, and times from before the start (-0.1) to
    // well past it, with a tolerance of 1e-12.
    for (const Query& q : queries)
        for (int id : {0, 5})
            for (double x : {-0.1, 0.0, 0.05, 0.1, 0.2, 0.3})
                EXPECT_NEAR(q.viaExport(id, x), q.viaModel(reference, id, x), 1e-12) << q.name << " " << id << " " << x;

    // Anchors: an unknown id, a vibration starting at full amplitude, 150 Hz in HD, no texture.
    EXPECT_EQ(GetVibrationAmp(5, 0.1), -999.0);
    // Full amplitude at time 0 times the global 0.8 gives 0.8.
    EXPECT_NEAR(GetVibrationAmp(0, 0.0), 0.8, 1e-12);
    EXPECT_NEAR(GetVibrationFreqAdvanced(0, 0.1, 2, true), 150.0, 1e-12);
    // With no texture, the length answers -1.0 while the amplitude answers 0.0.
    EXPECT_EQ(GetTextureLength(0), -1.0);
    EXPECT_EQ(GetTextureAmp(0, 0.1), 0.0);
}

// The export writes back into the caller's (time, value) arrays: times 0.5 and 1.5 become 0 and 1
// after shifting by the first time, and the values 0.0, 1.0, 0.2 and 0.8 stay.
TEST_F(Engine, ParametricEffectsShiftTheCallersPairs)
{
    double amplitudes[] = {0.5, 0.0, 1.5, 1.0};
    double frequencies[] = {0.5, 0.2, 1.5, 0.8};
    const double transients[] = {0.25, 0.9, 0.0};
    EXPECT_EQ(AddParametricEffect(amplitudes, 4, frequencies, 4, 50.0, 250.0, transients, 3, false), 0);
    EXPECT_EQ(std::vector<double>(amplitudes, amplitudes + 4), (std::vector<double>{0.0, 0.0, 1.0, 1.0}));
    EXPECT_EQ(std::vector<double>(frequencies, frequencies + 4), (std::vector<double>{0.0, 0.2, 1.0, 0.8}));
    EXPECT_NEAR(GetVibrationFreq(0, 0.5), 90.0 , 1e-9); // 50 + 0.2 x 200 at the note's start
    Quit();
    // After Quit the parametric add gives -1.
    EXPECT_EQ(AddParametricEffect(amplitudes, 4, nullptr, 0, 50.0, 250.0, nullptr, 0, false), -1);
}

// Arrays that do not match their counts are read only within what the counts and pointers allow.
TEST_F(Engine, ParametricEffectsTakeOddCounts)
{
    // frequencies holds only two entries, and the third call below passes a count of 1 for it.
    double amplitudes[] = {0.5, 0.0, 1.5, 1.0};
    double frequencies[] = {0.5, 0.2};
    const double transients[] = {0.25, 0.9, 0.0};
    // Null arrays with positive counts still make a material.
    EXPECT_GE(AddParametricEffect(nullptr, 4, nullptr, 4, 50.0, 250.0, nullptr, 3, false), 0);
    // Negative counts are accepted and still yield an id.
    EXPECT_GE(AddParametricEffect(amplitudes, -4, frequencies, -2, 50.0, 250.0, transients, -3, true), 0);
    // A minimum above the maximum and odd counts (3, 1, 2) are accepted too.
    EXPECT_GE(AddParametricEffect(amplitudes, 3, frequencies, 1, 250.0, 50.0, transients, 2, false), 0);
    EXPECT_EQ(amplitudes[0], 0.0); // the last call shifted by the first pair
    // Ids 0 to 2 all answer a length, so all three calls made a material.
    for (int id = 0; id < 3; ++id)
        EXPECT_GE(GetVibrationLength(id), 0.0) << id;
}

// The two unexported transient functions work on the registry they are given.
TEST(MaterialTransients, AnswerWhatThePerceptionAnswers)
{
    using namespace Pellora::HapticRenderer;
    // A bare model registry with no engine, handed to the unexported functions.
    HMaterialManager registry;
    double amplitudes[] = {0.0, 0.5, 1.0, 0.5};
    const double transients[] = {0.1, 0.9, 0.0, 0.3, 0.6, 0.0};
    // Six transient values are read as two triples; the checks below give time as the first value
    // and gain as the second: (0.1, 0.9, …) and (0.3, 0.6, …).
    ASSERT_EQ(registry.AddParametricMaterial(amplitudes, 4, nullptr, 0, 50.0, 250.0, transients, 6, false), 0);
    ASSERT_EQ(registry.AddMaterial(Example()), 1);

    // Null registry gives 0, unknown id 9 gives -1, and kind 1 gives -1 (no texture). Kind 2 over
    // [0, 1] counts both transients; starting at 0.2 drops the one at 0.1.
    EXPECT_EQ(Api::CountMaterialTransients(nullptr, 0, 2, 0.0, 1.0), 0);
    EXPECT_EQ(Api::CountMaterialTransients(&registry, 9, 2, 0.0, 1.0), -1);
    EXPECT_EQ(Api::CountMaterialTransients(&registry, 0, 1, 0.0, 1.0), -1); // no texture
    EXPECT_EQ(Api::CountMaterialTransients(&registry, 0, 2, 0.0, 1.0), 2);
    EXPECT_EQ(Api::CountMaterialTransients(&registry, 0, 2, 0.2, 1.0), 1);

    // The -5 fills make writes visible.
    double times[2] = {-5, -5}, gains[2] = {-5, -5}, frequencies[2] = {-5, -5};
    int types[2] = {-5, -5};
    EXPECT_TRUE(Api::GetMaterialTransients(&registry, 0, 2, 0.0, 1.0, 2, times, gains, frequencies, types));
    EXPECT_DOUBLE_EQ(times[0], 0.1);
    EXPECT_DOUBLE_EQ(gains[1], 0.6);
    // No room, a missing array or a vibration without melodies: false, as the perception says.
    EXPECT_FALSE(Api::GetMaterialTransients(&registry, 0, 2, 0.0, 1.0, 0, times, gains, frequencies, types));
    // A null gains array is refused.
    EXPECT_FALSE(Api::GetMaterialTransients(&registry, 0, 2, 0.0, 1.0, 2, times, nullptr, frequencies, types));
    double untouched[2] = {-5, -5};
    // In each failing call below, the untouched array must keep its -5 fill.
    EXPECT_FALSE(Api::GetMaterialTransients(&registry, 0, 1, 0.0, 1.0, 2, untouched, gains, frequencies, types));
    EXPECT_FALSE(Api::GetMaterialTransients(&registry, 9, 2, 0.0, 1.0, 2, untouched, gains, frequencies, types));
    EXPECT_FALSE(Api::GetMaterialTransients(nullptr, 0, 2, 0.0, 1.0, 2, untouched, gains, frequencies, types));
    EXPECT_EQ(untouched[0], -5);
}

} // namespace
