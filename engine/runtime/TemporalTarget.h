#pragma once
// The render clock of an event target and the sample-time arithmetic that advances it once per
// frame, or builds the one-off sample times of an event start or stop.
#include <vector>

namespace Pellora { namespace HapticRenderer {

// No transient delivered yet; never shifted.
constexpr double kNoTransientTime = -999.0;
// Span used when the time since the previous frame is too short (or too long) to go by.
constexpr double kDefaultWindow = 0.04;
constexpr double kShortestSpan = 0.001;
constexpr double kLongestSpan = 0.12;
// Sample-rate clocks cover twice the window from their base time.
constexpr double kWindowFactor = 2.0;
constexpr double kSlopeCorrectionGain = 10.0;
// Tolerance of every time comparison, in units of the double machine epsilon (absolute).
constexpr int kTimeTolerance = 100;

// Sample-time modes.
enum SampleTimeMode : int { EvenTimes = 0, EvenTimesAlt = 1, PointTimes = 2 };

struct TemporalTarget {
    std::vector<double> m_sampleTimes;
    double m_lastTime = 0.0;
    double m_scale = 0.0;
    double m_rate = 0.0;
    double m_lastTransientTime = kNoTransientTime;
};

// |a - b| <= ulps x epsilon: an absolute tolerance, whatever the size of a and b.
bool AlmostEqual(double a, double b, int ulps);
double Difference(double a, double b);
// (a - b) / (c - d); 0 when c equals d.
double Slope(double a, double b, double c, double d);
double CombineSlope(double slope, double difference);

// Index of the sample of the last update that lies at t: -1 for an empty list or an index outside
// 0..count; count itself means no sample.
int TimeToSampleIndex(double t, const std::vector<double>& times, double lastTime, double rate);

// Replaces out by the times of a mode (see the mode constants); reuses out's storage.
void FillSampleTimes(std::vector<double>& out, double scale, double previous, double time, double rate, double span,
                     bool slopeTracking, int mode, bool longSpanRule);

// Advances the clock to `time`; false (last time, scale and rate kept) when it yields no times. In
// point mode `span` receives the time from the first to the last sample.
bool UpdateTemporalTarget(double rate, double time, bool slopeTracking, int mode, double position,
                          TemporalTarget& clock, double* span = nullptr);

// Times from start at steps of 1 / rate up to end; empty when end lies before start.
std::vector<double> CreateSampleTimes(double rate, double start, double end, bool slopeTracking, bool longSpanRule);
void CreateSampleTimes(double rate, double start, double end, bool slopeTracking, bool longSpanRule,
                       std::vector<double>& out);

// floor(lastTime / length); 0 when the length is not positive or the quotient is not a finite
// int.
int CompletedLoops(double lastTime, double length);

// x truncated toward zero when that fits an int; false (out untouched) otherwise, NaN included.
bool TruncToInt(double x, int& out);

}} // namespace Pellora::HapticRenderer
