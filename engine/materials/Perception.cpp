/*
 * A perception mixes its melodies at one abscissa. The time is first wrapped for looping. Melody 0
 * is checked first as an override, and when it sounds it is returned alone. The other unmuted
 * melodies are summed under a priority rule, post-processed by the evaluation method and divided
 * by m_maximum. Normalize fills m_maximum by sampling the PlainSum mix over the length; nothing
 * here updates it when melodies change. Frequency queries and transient collection walk the same
 * melody list, and transient amplitudes are scaled by the perception's gain.
 */
#include "engine/materials/Perception.h"

#include "engine/materials/Sentinels.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Pellora::HapticRenderer {

namespace {

constexpr double kMinimumMaximum = 0.001;
constexpr double kTailLength = 0.05;

// A melody result below -1 means the melody does not sound at t; -1 itself still counts as an
// amplitude.
bool SoundsAsAmplitude(double v)
{
    return v >= -1.0;
}

// The method's transform of a value; HalfOffset is left to the caller.
double Transform(int method, double v)
{
    // ClipNegatives maps -0.3 to 0, and AbsoluteValue maps it to 0.3. PlainSum and any unknown
    // method pass the value through.
    switch (method) {
    case ClipNegatives:
        return std::max(0.0, v);
    case AbsoluteValue:
        return std::fabs(v);
    default:
        return v;
    }
}

} // namespace

Perception::Perception(double* ampPairs, int ampCount, double* freqPairs, int freqCount,
                       double freqMin, double freqMax, const double* transientTriples,
                       int transientCount, bool loop)
    : m_loop(loop)
{
    // The transient melody is added first so that it lands at index 0, the override track.
    m_melodies.emplace_back(transientTriples, transientCount);
    m_melodies.emplace_back(ampPairs, ampCount, freqPairs, freqCount, freqMin, freqMax);
}

const Melody* Perception::GetMelody(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_melodies.size()))
        return nullptr;
    return &m_melodies[static_cast<std::size_t>(index)];
}

Melody* Perception::GetMelody(int index)
{
    // The mutable overload reuses the const bounds check, so an index out of range gives nullptr.
    return const_cast<Melody*>(static_cast<const Perception&>(*this).GetMelody(index));
}

int Perception::AddMelody()
{
    m_melodies.emplace_back();
    return static_cast<int>(m_melodies.size()) - 1;
}

bool Perception::RemoveMelody(int index)
{
    if (index < 0 || index >= static_cast<int>(m_melodies.size()))
        return false;
    // Erasing shifts every later melody down one index. Removing index 0 makes the next melody the
    // override track.
    m_melodies.erase(m_melodies.begin() + index);
    return true;
}

void Perception::Normalize(int rate)
{
    // The maximum is reset to 1 first because ComputeMaximum samples through EvaluateAs, which
    // divides by m_maximum. With 1 the samples are the unscaled mix; an old maximum would scale
    // them.
    ResetMaximum();
    m_maximum = ComputeMaximum(rate, true, true);
}

bool Perception::IsEmpty() const
{
    return std::all_of(m_melodies.begin(), m_melodies.end(),
                       [](const Melody& m) { return m.IsEmpty(); });
}

double Perception::GetLength() const
{
    double length = 0.0;
    for (const Melody& m : m_melodies)
        length = std::max(length, m.GetLength());
    // Melodies ending at 2.0 and 3.5 give 3.5 when looping and 3.55 otherwise. With no melodies, a
    // non-looping perception still has length 0.05.
    return m_loop ? length : length + kTailLength;
}

double Perception::Wrap(double t) const
{
    if (!m_loop)
        return t;
    // Single precision, as documents were always played.
    const float period = static_cast<float>(GetLength());
    // fmod keeps the sign of t, so a negative time stays negative.
    return static_cast<double>(std::fmod(static_cast<float>(t), period));
}

double Perception::Evaluate(double t, double intensity, bool hd, bool transients, bool clamp) const
{
    return EvaluateAs(m_signalEvaluationMethod, t, intensity, hd, transients, clamp);
}

double Perception::EvaluateAs(int method, double t, double intensity, bool hd, bool transients,
                              bool clamp) const
{
    t = Wrap(t);
    int best = INT_MAX;
    // The override is used only when transients are requested and it holds notes. The best value
    // carries its priority into the loop below.
    if (!m_melodies.empty() && transients && !m_melodies[0].m_notes.empty()) {
        const double w = m_melodies[0].EvaluateWithPriority(t, hd, best, transients);
        // A sounding override skips the mix, the maximum and the method; only gain and intensity
        // scale it.
        if (SoundsAsAmplitude(w))
            return w * m_gain * intensity;
    }
    double s = 0.0;
    for (std::size_t i = 1; i < m_melodies.size(); ++i) {
        const Melody& m = m_melodies[i];
        const int before = best;
        const double v = m.m_mute ? 0.0 : m.EvaluateWithPriority(t, hd, best, transients);
        if (SoundsAsAmplitude(v)) {
            // Melody 1 adds 0.3. If melody 2's call then changes best and returns 0.5, the sum
            // restarts and becomes 0.5. A later melody that leaves best alone adds to it.
            if (best != before)
                s = 0.0; // a higher priority claims the mix
            s += v;
        }
    }
    // A sum below -1 is treated as silence.
    if (s < -1.0)
        s = 0.0;
    s *= intensity;
    // With a maximum under the threshold, the mix is returned scaled by intensity only, without
    // method, clamp or gain.
    if (m_maximum < kMinimumMaximum)
        return s;
    // HalfOffset maps [-maximum, maximum] onto [0, 1] without clamp or gain. For example, s = 0.4
    // over a maximum of 0.8 gives 0.75.
    if (method == HalfOffset)
        return 0.5 * (1.0 + s / m_maximum);
    s = Transform(method, s);
    s /= m_maximum;
    if (clamp)
        s = std::clamp(s, -1.0, 1.0);
    return s * m_gain;
}

void Perception::EvaluateBuffer(double* out, const double* times, int count, bool hd,
                                bool transients) const
{
    if (out == nullptr || times == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        out[i] = Evaluate(times[i], 1.0, hd, transients, true);
}

std::vector<double> Perception::EvaluateMelodies(double t, bool hd, bool transients,
                                                 double intensity) const
{
    std::vector<double> out;
    EvaluateMelodies(t, hd, transients, intensity, out);
    return out;
}

void Perception::EvaluateMelodies(double t, bool hd, bool transients, double intensity,
                                  std::vector<double>& out) const
{
    out.clear();
    t = Wrap(t);
    // Here the override is evaluated without priority, and when it sounds it is the only entry.
    if (!m_melodies.empty() && transients) {
        const double w = m_melodies[0].Evaluate(t, hd);
        if (SoundsAsAmplitude(w)) {
            out.push_back(w * m_gain * intensity);
            return;
        }
    }
    double total = 0.0;
    for (std::size_t i = 1; i < m_melodies.size(); ++i) {
        const Melody& m = m_melodies[i];
        if (m.m_mute)
            continue;
        double v = m.Evaluate(t, hd);
        // When the maximum is under the threshold, every regular melody is skipped and the list
        // comes back empty.
        if (!SoundsAsAmplitude(v) || m_maximum < kMinimumMaximum)
            continue;
        v = m_signalEvaluationMethod == HalfOffset ? 0.5 * (1.0 + v / m_maximum)
                                                   : Transform(m_signalEvaluationMethod, v);
        out.push_back(v * m_gain * intensity);
        total += v;
    }
    // The total sums values taken before gain and intensity. Above 1, every entry is divided by
    // it: 0.8 and 0.6, with gain and intensity 1, become about 0.571 and 0.429.
    if (total > 1.0) {
        for (double& v : out)
            v /= total;
    }
}

std::vector<double> Perception::GetFrequencies(double t, bool hd, bool transients) const
{
    std::vector<double> out;
    GetFrequencies(t, hd, transients, out);
    return out;
}

void Perception::GetFrequencies(double t, bool hd, bool transients, std::vector<double>& out) const
{
    out.clear();
    t = Wrap(t);
    if (!m_melodies.empty() && transients) {
        const double g = m_melodies[0].GetFrequency(t, hd, transients);
        // A negative frequency means no answer. A non-negative one from the override is returned
        // alone.
        if (g >= 0.0) {
            out.push_back(g);
            return;
        }
    }
    for (std::size_t i = 1; i < m_melodies.size(); ++i) {
        const Melody& m = m_melodies[i];
        if (m.m_mute)
            continue;
        const double f = m.GetFrequency(t, hd, transients);
        if (f >= 0.0)
            out.push_back(f);
    }
}

namespace {

// Sum and count of a per-melody frequency over the melodies that are not muted, counting only
// the answers that keep accepts.
template <class Query, class Keep>
void SumOverMelodies(const std::vector<Melody>& melodies, Query query, Keep keep, double& sum,
                     int& counted)
{
    sum = 0.0;
    counted = 0;
    for (const Melody& m : melodies) {
        if (m.m_mute)
            continue;
        const double f = query(m);
        if (keep(f)) {
            sum += f;
            ++counted;
        }
    }
}

} // namespace

double Perception::GetFrequency(double t, bool hd, bool transients) const
{
    t = Wrap(t);
    double sum;
    int counted;
    // Unlike GetFrequencies, the average includes melody 0 alongside the others, and it is 0 when
    // no melody answers.
    SumOverMelodies(
        m_melodies, [&](const Melody& m) { return m.GetFrequency(t, hd, transients); },
        [](double f) { return f >= 0.0; }, sum, counted);
    return counted == 0 ? 0.0 : sum / counted;
}

double Perception::GetMeanFrequency(double t, bool hd, bool transients) const
{
    t = Wrap(t);
    double sum;
    int counted;
    SumOverMelodies(
        m_melodies, [&](const Melody& m) { return m.GetMeanFrequency(t, hd, transients); },
        [](double f) { return f != kNoFrequency; }, sum, counted);
    return (counted == 0 || sum == 0.0) ? 0.0 : sum / counted;
}

int Perception::CountTransients(double start, double duration) const
{
    int count = 0;
    for (const Melody& m : m_melodies) {
        const int c = m.CountTransients(start, duration);
        if (c > 0)
            count += c;
    }
    return count;
}

bool Perception::GetTransients(double start, double duration, int capacity, double* times,
                               double* amplitudes, double* frequencies, int* types,
                               int* melodyIndices, int* noteIndices) const
{
    // The four value arrays are required; the two index arrays are optional.
    if (capacity < 1 || times == nullptr || amplitudes == nullptr || frequencies == nullptr ||
        types == nullptr)
        return false;
    // Every slot up to capacity is preset to kUnfilled, including when the call then returns false
    // for a perception with no melodies.
    std::fill(times, times + capacity, kUnfilled);
    std::fill(amplitudes, amplitudes + capacity, kUnfilled);
    std::fill(frequencies, frequencies + capacity, kUnfilled);
    std::fill(types, types + capacity, static_cast<int>(kUnfilled));
    if (melodyIndices != nullptr)
        std::fill(melodyIndices, melodyIndices + capacity, static_cast<int>(kUnfilled));
    if (noteIndices != nullptr)
        std::fill(noteIndices, noteIndices + capacity, static_cast<int>(kUnfilled));
    if (m_melodies.empty())
        return false;
    int n = 0;
    for (std::size_t i = 0; i < m_melodies.size(); ++i) {
        // n is the number of slots filled so far. Each melody continues from it and returns the
        // new count; a result not above 0 leaves n unchanged.
        const int r = m_melodies[i].CollectTransients(start, duration, n, capacity, times,
                                                      amplitudes, frequencies, types,
                                                      melodyIndices, noteIndices,
                                                      static_cast<int>(i));
        if (r > 0)
            n = r;
    }
    // Gain is applied once, after collection, and only to the filled entries.
    for (int i = 0; i < n; ++i)
        amplitudes[i] *= m_gain;
    return true;
}

bool Perception::AppendTransients(double start, double duration,
                                  std::vector<double>* records) const
{
    if (records == nullptr)
        return false;
    records->clear();
    for (const Melody& m : m_melodies) {
        const std::size_t first = records->size();
        if (m.AppendTransients(start, duration, records)) {
            // Records are read in groups of four starting at this melody's first new record, with
            // the amplitude second in each group. Only this melody's amplitudes are scaled, and
            // only when its append succeeds.
            for (std::size_t k = first + 1; k < records->size(); k += 4)
                (*records)[k] *= m_gain;
        }
    }
    return true;
}

double Perception::ComputeMaximum(int rate, bool hd, bool transients) const
{
    // A sample count that is not finite (a transient of pitch 0 lasts forever, or a huge length
    // times the rate) would never be walked: nothing is sampled.
    double samples = GetLength() * rate;
    // A rate of 0 gives 0 samples for a finite length, so the loop is skipped and the infinite
    // step is never used.
    if (!std::isfinite(samples))
        samples = 0.0;
    const double step = 1.0 / rate;
    double maximum = 0.0;
    // The maximum starts at 0, so a mix that never rises above 0 yields 0. Normalize stores that
    // value, and the evaluators then treat it as under the threshold.
    double t = 0.0;
    // The method is taken as PlainSum for the sampling without touching the field.
    for (long long i = 0; static_cast<double>(i) < samples; ++i) {
        maximum = std::max(maximum, EvaluateAs(PlainSum, t, 1.0, hd, transients, false));
        // Times build up by repeated addition. A length of 2 at rate 100 walks 200 samples from 0
        // in steps of 0.01.
        t += step;
    }
    return maximum;
}

} // namespace Pellora::HapticRenderer
