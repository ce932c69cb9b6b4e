// The capture decoder program, run as a user runs it on a capture file.
#include "CaptureLine.h"
#include "DeviceSet.h"
#include "SdkTestSupport.h"

#include "engine/materials/HMaterialManager.h"
#include "engine/runtime/BodyTreeManager.h"
#include "engine/runtime/HapticFrame.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace MvSimTest;

TEST(MvPelloraDecode, PrintsEachFrameOfACaptureFile)
{
    // A silent frame of the built-in headband, as the engine builds it.
    Pellora::HapticRenderer::HMaterialManager registry;
    Pellora::HapticRenderer::BodyTreeManager trees(registry);
    const MvSim::DeviceSet set = MvSim::DefaultDeviceSet();
    const auto headband = std::find_if(set.devices.begin(), set.devices.end(),
                                       [](const MvSim::DeviceScript& d) { return d.id == "headband"; });
    // The headband's description goes into the engine's body trees so that part 359 exists for
    // BuildHapticFrame; the find_if result is dereferenced without a check, so the default set
    // must hold a "headband".
    trees.AddDevice(headband->description.c_str());
    MvSim::CapturedFrame frame;
    frame.ms = 33;
    frame.deviceId = "headband";
    frame.bytes = Pellora::HapticRenderer::BuildHapticFrame(std::vector<std::int32_t>{359}, trees);
    ASSERT_FALSE(frame.bytes.empty());

    TempFolder folder("decode");
    const std::string capture = folder.Path() + "/frames.txt";
    WriteTextFile(capture, MvSim::FormatCaptureLine(frame) + "garbage\n");
    // MVSIM_EXE_SUFFIX is pasted onto the literal, giving the program name with the platform's
    // executable suffix.
    const std::string program = ProgramFolder() + "/MvPelloraDecode" MVSIM_EXE_SUFFIX;

    ProgramRun run = RunProgram(program, {capture});
    ASSERT_TRUE(run.started) << program;
    // Carriage returns are removed so the output compares the same whether the program writes CRLF
    // or LF.
    run.output.erase(std::remove(run.output.begin(), run.output.end(), '\r'), run.output.end());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Nothing has been rendered yet, so the frame time is 0 ms and band 0 of actuator 0 decodes to
    // amplitude 0.000.
    const std::string head = "33 ms headband 0x00000000, " + std::to_string(frame.bytes.size()) +
                             " bytes, frame time 0 ms\n  actuator 0 (part 359, row 0, column 0)\n    band 0 amplitude 0.000";
    EXPECT_EQ(run.output.compare(0, head.size(), head), 0) << run.output;
    EXPECT_NE(run.output.find("line 2: not a capture line\n"), std::string::npos) << run.output;

    // Exit codes: 1 for a capture file that cannot be read, 2 when no file is named, also when
    // only "--sounding" is given.
    const ProgramRun missing = RunProgram(program, {folder.Path() + "/none.txt"});
    EXPECT_EQ(missing.exitCode, 1) << missing.output;
    EXPECT_EQ(RunProgram(program, {}).exitCode, 2);
    EXPECT_EQ(RunProgram(program, {"--sounding"}).exitCode, 2);

    // --sounding: one line per frame that sounds, nothing for the silent one or the garbage.
    Pellora::HapticRenderer::Actuator& cell =
        *trees.FindBodyPartActuators(Pellora::HapticRenderer::VibrationTree, 359)->GetCell(0, 0);
    // A temporal step and an amplitude buffer on cell (0, 0) make the next frame sound, while the
    // frame built earlier stays silent.
    cell.m_temporalStep = 0.03;
    cell.MergeRendered({1.0, 0.0}, Pellora::HapticRenderer::AmplitudeBuffer);
    MvSim::CapturedFrame sounding = frame;
    sounding.ms = 66;
    sounding.bytes = Pellora::HapticRenderer::BuildHapticFrame(std::vector<std::int32_t>{359}, trees);
    WriteTextFile(capture, MvSim::FormatCaptureLine(frame) + "garbage\n" + MvSim::FormatCaptureLine(sounding));
    run = RunProgram(program, {"--sounding", capture});
    run.output.erase(std::remove(run.output.begin(), run.output.end(), '\r'), run.output.end());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Only the 66 ms frame gives a line: 1.00 for actuator 0, then ".x7" for the seven silent
    // actuators after it, so the headband's part has eight.
    EXPECT_EQ(run.output, "66 ms headband 1.00 .x7\n");
}

} // namespace
