// Loading large material documents through AddHM, against the JSON library's bare parse of the
// same text: the reader's own cost is the difference.
#include "BenchDocuments.h"

#include "engine/api/Vossa.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

constexpr std::size_t kTargetBytes = 1 << 20;

// A document of about a megabyte: melodies of many notes, grown until the text is large enough.
std::string LargeDocument(int version)
{
    VornelBench::DocumentGenerator generator(99);
    for (int notes = 1000;; notes += notes / 2) {
        VornelBench::MaterialShape shape;
        shape.minNotes = shape.maxNotes = notes / shape.melodies;
        std::string text = version == 5 ? generator.V5(shape) : generator.V6(shape, notes / 4);
        if (text.size() >= kTargetBytes)
            return text;
    }
}

const std::string& Document(int version)
{
    static const std::string v5 = LargeDocument(5);
    static const std::string v6 = LargeDocument(6);
    return version == 5 ? v5 : v6;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The bare parse, timed over the given number of runs; seconds per run.
double ParseSeconds(const std::string& text, std::int64_t runs)
{
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t k = 0; k < runs; ++k)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    return SecondsSince(start) / static_cast<double>(runs);
}

void BM_Parse(benchmark::State& state)
{
    const std::string& text = Document(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// AddHM (parse and read); the material is removed outside the timing. "xParse" is AddHM's time
// over the bare parse's, both timed in this run.
void BM_AddHM(benchmark::State& state)
{
    const std::string& text = Document(static_cast<int>(state.range(0)));
    Quit();
    if (!Init()) {
        state.SkipWithError("Init failed");
        return;
    }
    double loading = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int id = AddHM(text.c_str());
        loading += SecondsSince(start);
        state.PauseTiming();
        if (id < 0)
            state.SkipWithError("document refused");
        DeleteHM(id);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    const double perLoad = loading / static_cast<double>(state.iterations());
    state.counters["xParse"] = perLoad / ParseSeconds(text, std::max<std::int64_t>(state.iterations(), 5));
    state.counters["KB"] = static_cast<double>(text.size()) / 1024.0;
    Quit();
}

} // namespace

BENCHMARK(BM_Parse)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddHM)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
