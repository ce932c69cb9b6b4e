// Frame cost of a heavy scene through the exports alone: the bench devices, generated materials
// and looping events; one iteration is one frame as the backend and the provider make it
// (ComputeAllEvents 30 ms after the last, then a haptic frame per device).
#include "AllocationCounter.h"
#include "BenchDocuments.h"

#include "engine/api/Vossa.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using VornelBench::Json;

constexpr double kFramePeriod = 0.03;
constexpr int kWarmUpFrames = 300; // past the fresh clocks and growing buffers: steady state

const char* const kDevices[] = {"vest",       "glove_left",  "glove_right", "sleeve_left",
                                "sleeve_right", "shoe_left", "shoe_right",  "headband"};

struct SceneShape {
    int materials = 100;
    int events = 32;
    int bands = 0;  // 0: as the description says
    int points = 0;
    bool sampleRatePart = false; // one explicit 1 kHz body part
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The description with every body part's stream set to bands x points when asked.
std::string DeviceText(const char* name, const SceneShape& shape, std::vector<int>& ids)
{
    Json device = Json::parse(ReadFile(std::string(VORNEL_BENCH_DEVICES) + "/" + name + ".json"));
    for (Json& part : device["Bodypart"]) {
        ids.push_back(part["BodypartID"].get<int>());
        if (shape.bands > 0) {
            part["StreamCharacteristics"]["Bands"] = shape.bands;
            part["StreamCharacteristics"]["Points"] = shape.points;
        }
    }
    return device.dump();
}

// Targets for the events that do not take the whole body.
const Vossa::Command kGroups[] = {{1, 200, 1}, {1, 200, 2}, {1, 202, 3}, {1, 203, 3}, {1, 302, 1}, {1, 302, 2},
                                  {1, 307, 1}, {1, 307, 2}, {1, 201, 3}, {1, 401, 2}, {1, 204, 1}, {1, 400, 1}};

struct Scene {
    std::vector<std::vector<int>> ids; // per device
    std::vector<std::vector<std::uint8_t>> frames;
    double time = 10.0;
};

bool BuildScene(const SceneShape& shape, Scene& scene, std::string& error)
{
    Quit();
    if (!Init()) {
        error = "Init failed";
        return false;
    }
    for (const char* name : kDevices) {
        std::vector<int> ids;
        const std::string text = DeviceText(name, shape, ids);
        const int placed = AddDevice(text.c_str());
        if (placed != static_cast<int>(ids.size())) {
            error = std::string("device not placed whole: ") + name + ", " + std::to_string(placed) + " of " +
                    std::to_string(ids.size()) + " body parts";
            return false;
        }
        const int size = GetFrameSize(ids.data(), static_cast<int>(ids.size()));
        scene.frames.emplace_back(static_cast<std::size_t>(size > 0 ? size : 1), std::uint8_t{0});
        scene.ids.push_back(std::move(ids));
    }
    if (shape.sampleRatePart && !CreateBodyPart(2, 358, 2, 1, 1, 1000.0, false, true, true, 0)) {
        error = "the 1 kHz body part was refused";
        return false;
    }

    VornelBench::DocumentGenerator generator(1234);
    for (int m = 0; m < shape.materials; ++m) {
        const std::string text = generator.V5(VornelBench::MaterialShape{});
        if (AddHM(text.c_str()) != m) {
            error = "material not loaded";
            return false;
        }
    }

    int group = 0;
    for (int id = 0; id < shape.events; ++id) {
        EventOverride(id, false);
        const int targets = 1 + id % 3;
        for (int k = 0; k < targets; ++k) {
            const Vossa::Command whole{1, 0, 0};
            const Vossa::Command& command =
                k == 0 && id % 2 == 0 ? whole : kGroups[group++ % (sizeof kGroups / sizeof kGroups[0])];
            AddTargetToEventMarshal(id, &command, 1);
            SetTargetIntensityMarshal(id, &command, 1, 0.5 + 0.1 * k);
        }
        SetEventIntensity(id, 0.8);
        SetEventLoop(id, -1);
        PlayEvent(id, -scene.time, 0.0, 0.0);
    }
    return true;
}

// One frame; false when a device got no frame.
bool Frame(Scene& scene)
{
    scene.time += kFramePeriod;
    ComputeAllEvents(scene.time);
    bool all = true;
    for (std::size_t d = 0; d < scene.ids.size(); ++d) {
        const int written = GetPelloraHapticFrame(scene.ids[d].data(), static_cast<int>(scene.ids[d].size()),
                                                  scene.frames[d].data());
        all = all && written > 0;
    }
    benchmark::ClobberMemory();
    return all;
}

void RunFrames(benchmark::State& state, const SceneShape& shape)
{
    Scene scene;
    std::string error;
    if (!BuildScene(shape, scene, error)) {
        state.SkipWithError(error.c_str());
        Quit();
        return;
    }
    bool framed = true;
    for (int k = 0; k < kWarmUpFrames; ++k)
        framed = Frame(scene) && framed;
    if (!framed) {
        state.SkipWithError("a device got no frame");
        Quit();
        return;
    }

    const std::uint64_t allocationsBefore = VornelBench::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(Frame(scene));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const std::uint64_t allocations = VornelBench::AllocationCount() - allocationsBefore;

    const double frames = static_cast<double>(state.iterations());
    state.counters["budget%"] = 100.0 * elapsed.count() / frames / kFramePeriod;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / frames;
    Quit();
}

// 8 devices, 100 materials, 32 looping events of 1 to 3 targets (half of them the whole body).
void BM_FrameHeavy(benchmark::State& state)
{
    RunFrames(state, SceneShape{});
}

// As heavy with 128 events, 4 bands and 16 points per cell and a 1 kHz sample-rate body part.
void BM_FrameStress(benchmark::State& state)
{
    SceneShape shape;
    shape.materials = 128;
    shape.events = 128;
    shape.bands = 4;
    shape.points = 16;
    shape.sampleRatePart = true;
    RunFrames(state, shape);
}

} // namespace

BENCHMARK(BM_FrameHeavy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameStress)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
