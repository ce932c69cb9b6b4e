// Every export without an engine, before Init and after Quit, gives its failure value and
// initialises nothing.
#include "ApiFixture.h"

#include "engine/api/ExportNames.h"

#include <gmock/gmock.h>

#include <functional>
#include <set>
#include <string>

namespace {

using namespace ApiTests;
using RuntimeTests::BodyPartJson;

struct Row {
    const char* name;
    std::function<bool()> failed; // calls the export; true when it gave its failure value
};

// Two body part ids for the frame and transient rows; with no engine nothing needs to hold them,
// and each row is expected to answer only its failure value.
const int kIds[] = {212, 112};
// The same two records feed the Marshal rows as a raw array with count 2 and the list rows through
// kCommandList, so each twin pair gets identical input.
const Vossa::Command kCommands[] = {{1, 0, 0}, {-1, 200, 1}};
const Vossa::CommandList kCommandList(std::begin(kCommands), std::end(kCommands));

// The table and the device text are function-local statics, built on the first call and shared by
// all three tests. The lambdas capture nothing and read only file-scope constants and the static
// device text.
const std::vector<Row>& Rows()
{
    // One body part, 212. The AddDevice row expects 0 from this text with no engine, and
    // ExpectEveryFailure then checks that the call did not make one.
    static const std::string device = DeviceText({BodyPartJson(212, 1, 1)});
    static const std::vector<Row> rows = {
        {"AddHM", [] { return AddHM(nullptr) == -1 && AddHM("") == -1; }},
        {"UpdateHM", [] { return !UpdateHM(0, nullptr) && !UpdateHM(0, ""); }},
        {"DeleteHM", [] { return !DeleteHM(0); }},
        {"AddParametricEffect",
         [] {
             // The arrays are not const because with an engine AddParametricEffect rewrites the
             // caller's pairs; ParametricEffectsShiftTheCallersPairs turns {0.5, 0.0, 1.5, 1.0}
             // into {0, 0, 1, 1}. Here 0.5 and 1.5 must survive, so the failing call wrote
             // nothing.
             double amplitudes[] = {0.5, 0.0, 1.5, 1.0}, frequencies[] = {0.5, 0.1, 1.5, 0.9};
             const double transients[] = {0.1, 1.0, 0.0};
             // Both the -1 result and the untouched arrays are needed for the row to count as
             // failed.
             return AddParametricEffect(amplitudes, 4, frequencies, 4, 50, 250, transients, 3, true) == -1
                    && amplitudes[0] == 0.5 && frequencies[2] == 1.5; // not shifted
         }},
        {"GetGlobalIntensity", [] { return GetGlobalIntensity() == -1.0; }},
        {"SetGlobalIntensity", [] { SetGlobalIntensity(0.5); return GetGlobalIntensity() == -1.0; }},
        {"GetVibrationAmp", [] { return GetVibrationAmp(0, 0.1) == -1.0; }},
        {"GetVibrationAmpAdvanced", [] { return GetVibrationAmpAdvanced(0, 0.1, 2, true) == -1.0; }},
        {"GetVibrationFreq", [] { return GetVibrationFreq(0, 0.1) == -1.0; }},
        {"GetVibrationFreqAdvanced", [] { return GetVibrationFreqAdvanced(0, 0.1, 2, true) == -1.0; }},
        {"GetVibrationLength", [] { return GetVibrationLength(0) == -1.0; }},
        {"GetTextureAmp", [] { return GetTextureAmp(0, 0.1) == -1.0; }},
        {"GetTextureAmpAdvanced", [] { return GetTextureAmpAdvanced(0, 0.1, 2, true) == -1.0; }},
        {"GetTextureFreq", [] { return GetTextureFreq(0, 0.1) == -1.0; }},
        {"GetTextureFreqAdvanced", [] { return GetTextureFreqAdvanced(0, 0.1, 2, true) == -1.0; }},
        {"GetTextureLength", [] { return GetTextureLength(0) == -1.0; }},
        {"GetStiffnessAmp", [] { return GetStiffnessAmp(0, 0.1) == -1.0; }},
        {"GetStiffnessFreq", [] { return GetStiffnessFreq(0, 0.1) == -1.0; }},
        {"PlayEvent", [] { PlayEvent(0, -1.0, 0.0, 0.0); return true; }},
        {"StopEvent", [] { StopEvent(0); return true; }},
        {"StopAllEvents", [] { StopAllEvents(); return true; }},
        {"ClearEvent", [] { ClearEvent(0); return true; }},
        {"ClearActiveEvents", [] { ClearActiveEvents(); return true; }},
        {"ClearInactiveEvents", [] { ClearInactiveEvents(); return true; }},
        {"ComputeAllEvents", [] { ComputeAllEvents(1.0); return true; }},
        {"EventOverride", [] { EventOverride(0, true); return true; }},
        {"SetEventIntensity", [] { SetEventIntensity(0, 0.5); return true; }},
        {"SetEventLoop", [] { SetEventLoop(0, 3); return true; }},
        {"SetEventOffsets", [] { SetEventOffsets(0, 1.0, 2.0, 3.0); return true; }},
        {"AddTargetToEvent", [] { AddTargetToEvent(0, kCommandList); return true; }},
        {"AddTargetToEventMarshal", [] { AddTargetToEventMarshal(0, kCommands, 2); return true; }},
        {"RemoveTargetFromEvent", [] { RemoveTargetFromEvent(0, kCommandList); return true; }},
        {"RemoveTargetFromEventMarshal", [] { RemoveTargetFromEventMarshal(0, kCommands, 2); return true; }},
        {"RemoveAllTargetsFromEvent", [] { RemoveAllTargetsFromEvent(0); return true; }},
        {"SetTargetIntensity", [] { SetTargetIntensity(0, kCommandList, 0.5); return true; }},
        {"SetTargetIntensityMarshal", [] { SetTargetIntensityMarshal(0, kCommands, 2, 0.5); return true; }},
        {"UpdateEventPositions", [] { UpdateEventPositions(0, kCommandList, 1.0, 2.0); return true; }},
        {"UpdateEventPositionsMarshal", [] { UpdateEventPositionsMarshal(0, kCommands, 2, 1.0, 2.0); return true; }},
        {"TransientsPlayedOnThoseBodyparts", [] { return !TransientsPlayedOnThoseBodyparts(3, kIds, 2); }},
        {"AddDevice", [] { return AddDevice(device.c_str()) == 0; }},
        {"CreateBodyPart", [] { return !CreateBodyPart(2, 212, 1, 1, 1, 100.0, true, true, true, 0); }},
        {"AddBodyPart", [] { return !AddBodyPart(2, 212, 1, 1, 1, 100.0, true, true, true, true); }},
        {"DeleteBodyPart", [] { return !DeleteBodyPart(3, 212); }},
        {"GetOutputBuffer",
         [] {
             // GetOutputBuffer returns nothing, so the only failure signal is that the -1.0 fill
             // is still in place.
             double out[2] = {-1.0, -1.0};
             GetOutputBuffer(out, 2, 2, 212, 0, 0, 0, 0);
             return out[0] == -1.0 && out[1] == -1.0;
         }},
        {"GetOutputBufferReferenceAsVector", [] { return GetOutputBufferReferenceAsVector(2, 212, 0, 0, 0, 0) == nullptr; }},
        {"GetOutputBufferSize", [] { return GetOutputBufferSize(2, 212, 0, 0, 0, 0) == -1; }},
        {"GetVectorStartingTime", [] { return GetVectorStartingTime(2, 212, 0, 0, 0) == -1; }},
        {"ClearOutputBuffers", [] { ClearOutputBuffers(true); return true; }},
        {"GetFrameSize", [] { return GetFrameSize(kIds, 2) == -1; }},
        {"GetPelloraHapticFrame",
         [] {
             // A 0xAA fill shows any byte the export wrote. The row needs both -1 and all 16 bytes
             // unchanged.
             Bytes out(16, 0xAA);
             return GetPelloraHapticFrame(kIds, 2, out.data()) == -1 && out == Bytes(16, 0xAA);
         }},
        {"GetPelloraFrameDecodingData",
         [] {
             // Same check for the decoding data, with -7 as the fill.
             std::vector<int> out(16, -7);
             return GetPelloraFrameDecodingData(2, kIds, out.data()) == -1 && out == std::vector<int>(16, -7);
         }},
    };
    // A reference to the static, valid for the rest of the program.
    return rows;
}

// Every export but Init and Quit, which change the state, has its row.
TEST(FailureValues, TableCoversEveryExport)
{
    // Init and Quit are seeded so that the set equality holds without rows for them. A false
    // .second from insert flags a repeated row name, for example a second "DeleteHM".
    std::set<std::string> rows{"Init", "Quit"};
    for (const Row& row : Rows())
        EXPECT_TRUE(rows.insert(row.name).second) << row.name << " twice";
// X-macro: VOSSA_EXPORT_NAMES applies VOSSA_NAME to each exported name, and each name becomes a
// string literal followed by a comma inside the braces.
#define VOSSA_NAME(name) #name,
    const std::set<std::string> exported{VOSSA_EXPORT_NAMES(VOSSA_NAME)};
#undef VOSSA_NAME
    // The test fails on an export without a row and on a row whose name is not exported.
    EXPECT_EQ(rows, exported);
}

// Nothing made the engine: a body tree query still finds no engine.
bool Uninitialised()
{
    // GetFrameSize(nullptr, 0) gives -1 only with no engine. InitTwiceKeepsTheEngine shows a fresh
    // engine answers 1 for an unknown part.
    return GetFrameSize(nullptr, 0) == -1;
}

// Each row is followed by the probe, so an export that starts the engine as a side effect is
// caught. AddHM and UpdateHM start it when given text, which is why their rows pass only null and
// "".
void ExpectEveryFailure()
{
    for (const Row& row : Rows()) {
        EXPECT_TRUE(row.failed()) << row.name;
        EXPECT_TRUE(Uninitialised()) << row.name << " initialised the engine";
    }
}

TEST(FailureValues, BeforeInit)
{
    // Without this, an engine left running by an earlier test would make the failure checks
    // meaningless.
    Quit(); // whatever an earlier test left
    ExpectEveryFailure();
}

TEST(FailureValues, AfterQuit)
{
    // Builds a running engine with a device, a material, a target and one computed frame, so that
    // Quit has real state to tear down.
    ASSERT_TRUE(Init());
    ASSERT_EQ(AddDevice(DeviceText({BodyPartJson(212, 1, 1)}).c_str()), 1);
    ASSERT_EQ(AddHM(MaterialText("example_v5.haps").c_str()), 0);
    AddTargetToEvent(0, kCommandList);
    PlayEvent(0, -1.0, 0.0, 0.0);
    ComputeAllEvents(1.0);
    // Confirms the probe sees the engine before Quit, so the checks after it mean something.
    ASSERT_FALSE(Uninitialised());
    Quit();
    ExpectEveryFailure();
    Quit(); // a second Quit is harmless
    EXPECT_TRUE(Uninitialised());
}

// A second Init returns true and keeps what the first one built: part 212 still sizes above 1.
// After Quit and Init, 212 is unknown and the size falls to 1.
TEST(FailureValues, InitTwiceKeepsTheEngine)
{
    ASSERT_TRUE(Init());
    ASSERT_EQ(AddDevice(DeviceText({BodyPartJson(212, 1, 1)}).c_str()), 1);
    ASSERT_TRUE(Init());
    const int id = 212;
    // kIds with count 1 reads only 212, so both calls ask for the same part.
    EXPECT_EQ(GetFrameSize(&id, 1), GetFrameSize(kIds, 1));
    EXPECT_GT(GetFrameSize(&id, 1), 1);
    Quit();
    ASSERT_TRUE(Init());
    EXPECT_EQ(GetFrameSize(&id, 1), 1); // a fresh engine holds no body part
    Quit();
}

} // namespace
