/*
 * Advances an event target's render clock. Each update finds the sample of the previous list that
 * lies at the new time, can derive a scale from the position's slope and error, and refills the
 * sample-time list in place. FillSampleTimes builds even steps of 1 / rate over a window, or a set
 * number of points spread across it. CreateSampleTimes reuses it for one-off start or stop lists.
 */
#include "engine/runtime/TemporalTarget.h"

#include <cmath>
#include <limits>

namespace Pellora { namespace HapticRenderer {

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;
// Bounds of the doubles whose truncation fits an int.
constexpr double kIntFloor = -2147483649.0;
// Truncating any value strictly between these bounds fits an int: 2147483647.9 truncates to the
// int maximum.
constexpr double kIntCeiling = 2147483648.0;

} // namespace

bool TruncToInt(double x, int& out)
{
    // NaN fails both comparisons and is refused.
    if (!(x > kIntFloor && x < kIntCeiling))
        return false;
    out = static_cast<int>(x);
    return true;
}

bool AlmostEqual(double a, double b, int ulps)
{
    return std::fabs(a - b) <= kEpsilon * ulps;
}

double Difference(double a, double b)
{
    return a - b;
}

double Slope(double a, double b, double c, double d)
{
    if (c == d)
        return 0.0;
    return (a - b) / (c - d);
}

double CombineSlope(double slope, double difference)
{
    return slope + kSlopeCorrectionGain * difference;
}

int TimeToSampleIndex(double t, const std::vector<double>& times, double lastTime, double rate)
{
    if (times.empty())
        return -1;
    // A clock with no rate yet maps every time to its last sample.
    if (AlmostEqual(rate, 0.0, kTimeTolerance))
        return static_cast<int>(times.size()) - 1;
    // std::round takes halves away from zero; the range is checked before the conversion.
    const double i = std::round((t - lastTime) * rate);
    // An i equal to the count passes here, so callers must still check it against the size. For
    // example, t at 0.0025 after lastTime with rate 1000 rounds 2.5 up to 3.
    if (!(i >= 0.0) || i > static_cast<double>(times.size()))
        return -1;
    return static_cast<int>(i);
}

void FillSampleTimes(std::vector<double>& out, double scale, double previous, double time, double rate, double span,
                     bool slopeTracking, int mode, bool longSpanRule)
{
    double k = 1.0;
    double w = span;
    if (slopeTracking) {
        k = scale;
        if (span <= 0.0)
            w = kDefaultWindow;
    } else if (span < kShortestSpan) {
        w = kDefaultWindow;
    } else if (span >= kLongestSpan && longSpanRule) {
        w = kDefaultWindow;
    }
    out.clear();

    if (mode == EvenTimes || mode == EvenTimesAlt) {
        int n = 0;
        // A rate of 0 or a negative rate gives no count and so no times. For example, a window of
        // 0.04 at rate 1000 gives 80 times from base, 1 / 1000 apart when k is 1.
        if (!TruncToInt(w * rate * kWindowFactor, n) || n <= 0)
            return;
        const double base = slopeTracking ? previous : time;
        out.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            out.push_back((k * i) / rate + base);
    } else if (mode == PointTimes) {
        if (rate > 1.0) {
            // The point count; one that cannot be counted in an int yields nothing.
            int count = 0;
            if (!TruncToInt(std::ceil(rate), count))
                return;
            const double m = rate < 3.0 ? 1.0 : 2.0;
            out.reserve(static_cast<std::size_t>(count));
            // Here rate doubles as a point count: 2.5 gives i = 0, 1, 2, which matches the ceil
            // above. At rate 3, a window of 0.04 and k of 1, m is 2 and the points fall at time,
            // time + 0.04 and time + 0.08.
            for (int i = 0; i < rate; ++i)
                out.push_back((w * m * i) / (rate - 1.0) * k + time);
        } else {
            out.push_back(time);
        }
    }
}

bool UpdateTemporalTarget(double rate, double time, bool slopeTracking, int mode, double position,
                          TemporalTarget& clock, double* span)
{
    std::vector<double>& times = clock.m_sampleTimes;
    double previous = 0.0;
    const int i = TimeToSampleIndex(time, times, clock.m_lastTime, clock.m_rate);
    if (i != -1 && static_cast<std::size_t>(i) < times.size())
        previous = times[static_cast<std::size_t>(i)];
    const double first = times.empty() ? 0.0 : times.front();

    double scale = 1.0;
    if (slopeTracking)
        scale = CombineSlope(Slope(position, first, time, clock.m_lastTime), Difference(position, previous));

    // previous and first must be read before this call, because it overwrites the list. On failure
    // the list is left empty, while last time, scale and rate stay as they were.
    FillSampleTimes(times, scale, previous, time, rate, time - first, slopeTracking, mode, true);
    if (times.empty())
        return false;
    clock.m_lastTime = time;
    clock.m_scale = scale;
    clock.m_rate = rate;
    if (mode == PointTimes && span)
        *span = times.back() - times.front();
    return true;
}

void CreateSampleTimes(double rate, double start, double end, bool slopeTracking, bool longSpanRule,
                       std::vector<double>& out)
{
    out.clear();
    // The span is halved because the even modes cover twice the window. For example, start 0, end
    // 0.08 and rate 1000 give 80 times from 0 to 0.079.
    if (end >= start)
        FillSampleTimes(out, 1.0, start, start, rate, (end - start) / 2.0, slopeTracking, EvenTimesAlt, longSpanRule);
}

std::vector<double> CreateSampleTimes(double rate, double start, double end, bool slopeTracking, bool longSpanRule)
{
    std::vector<double> out;
    CreateSampleTimes(rate, start, end, slopeTracking, longSpanRule, out);
    return out;
}

int CompletedLoops(double lastTime, double length)
{
    // This test also refuses NaN. A negative lastTime gives a negative count, for example -0.5
    // over a length of 1 gives -1.
    if (!(length > 0.0))
        return 0;
    int loops = 0;
    return TruncToInt(std::floor(lastTime / length), loops) ? loops : 0;
}

}} // namespace Pellora::HapticRenderer
