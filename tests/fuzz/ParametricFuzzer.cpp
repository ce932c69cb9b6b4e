// seeds: tests/fuzz/seeds/parametric
// Parametric effects from arrays and counts of any value (counts never exceed the arrays, as a
// caller's cannot), then queried and rendered. Seeds: tests/fuzz/seeds/make_parametric_seeds.py
// writes them, and documents the input layout.
#include "FuzzScene.h"

#include <cstring>
#include <vector>

namespace {
// Reads bytes from the input, zeros once it runs out.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    template <typename T> T Take()
    {
        T value{};
        const std::size_t n = size < sizeof(T) ? size : sizeof(T);
        std::memcpy(&value, data, n);
        data += n;
        size -= n;
        return value;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in{data, size};
    const int ampCount = in.Take<std::int8_t>();
    const int freqCount = in.Take<std::int8_t>();
    const int transientCount = in.Take<std::int8_t>();
    const std::uint8_t flags = in.Take<std::uint8_t>();
    const double freqMin = in.Take<double>();
    const double freqMax = in.Take<double>();
    auto fill = [&](int count) {
        std::vector<double> v(static_cast<std::size_t>(count > 0 ? count : 0) + 1);
        for (double& x : v)
            x = in.Take<double>();
        return v;
    };
    std::vector<double> amplitudes = fill(ampCount);
    std::vector<double> frequencies = fill(freqCount);
    const std::vector<double> transients = fill(transientCount);

    Init();
    CreateBodyPart(2, 340, 2, 1, 2, 1000.0, true, true, true, 0);
    CreateBodyPart(2, 212, 1, 1, 1, 250.0, true, true, true, 2);
    const int id = AddParametricEffect((flags & 1) ? nullptr : amplitudes.data(), ampCount,
                                       (flags & 2) ? nullptr : frequencies.data(), freqCount, freqMin, freqMax,
                                       (flags & 4) ? nullptr : transients.data(), transientCount, (flags & 8) != 0);
    if (id >= 0)
        FuzzScene::Query(id);
    FuzzScene::PlayAndRender({id});
    Quit();
    return 0;
}
