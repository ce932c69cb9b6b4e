// Loading large material documents through AddHM, against the JSON library's bare parse of the
// same text: the reader's own cost is the difference. Both are timed by the clock in one
// benchmark (this machine's counters may not count instructions).
#include "BenchDocuments.h"

#include "engine/api/Vossa.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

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

double Median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// AddHM (parse and read) and the bare parse of the same text, timed in alternating repetitions
// (each one first on every other iteration) so that machine noise lands on both sides; the
// benchmark's time is AddHM's. The material is removed outside the timing. "xParse" is AddHM's
// median time over the parse's; "parse_ms" is the parse's median time.
void BM_AddHM(benchmark::State& state)
{
    const std::string& text = Document(static_cast<int>(state.range(0)));
    Quit();
    if (!Init()) {
        state.SkipWithError("Init failed");
        return;
    }
    std::vector<double> loads;
    std::vector<double> parses;
    auto load = [&] {
        const auto start = std::chrono::steady_clock::now();
        const int id = AddHM(text.c_str());
        loads.push_back(SecondsSince(start));
        if (id < 0)
            state.SkipWithError("document refused");
        DeleteHM(id);
    };
    auto parse = [&] {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
        parses.push_back(SecondsSince(start));
    };
    for (auto _ : state) {
        if (loads.size() % 2 == 0) {
            load();
            parse();
        } else {
            parse();
            load();
        }
        state.SetIterationTime(loads.back());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    if (!loads.empty()) {
        state.counters["xParse"] = Median(loads) / Median(parses);
        state.counters["parse_ms"] = Median(parses) * 1e3;
    }
    state.counters["KB"] = static_cast<double>(text.size()) / 1024.0;
    Quit();
}

} // namespace

BENCHMARK(BM_AddHM)->Arg(5)->Arg(6)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
