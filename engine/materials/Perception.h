#pragma once

#include "engine/materials/Melody.h"

#include <vector>

namespace Pellora::HapticRenderer {

// `SignalEvaluationMethod`: post-processing of a perception's mixed amplitude.
enum SignalEvaluationMethod : int {
    ClipNegatives = 0,
    AbsoluteValue = 1,
    HalfOffset = 2,
    PlainSum = 3,
};

// One perception of a material (vibration over time, texture or stiffness over position): melodies
// mixed by priority. Melody 0 is the transient (override) track.
class Perception {
public:
    bool m_loop = false;
    std::vector<Melody> m_melodies;
    double m_maximum = 1.0; // below 0.001 switches the post-processing off
    double m_gain = 1.0;
    int m_signalEvaluationMethod = PlainSum;

    Perception() = default;
    // A parametric perception: melody 0 from the transient triples, melody 1 from the pairs (whose
    // times are shifted in place).
    Perception(double* ampPairs, int ampCount, double* freqPairs, int freqCount, double freqMin,
               double freqMax, const double* transientTriples, int transientCount, bool loop);

    bool GetLoop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    const std::vector<Melody>& GetMelodies() const { return m_melodies; }
    const Melody* GetMelody(int index) const;
    Melody* GetMelody(int index);
    int AddMelody();
    bool RemoveMelody(int index);
    void ResetMaximum() { m_maximum = 1.0; }
    void Normalize(int rate);

    bool IsEmpty() const;
    // End of the longest melody; 0.05 more unless looping.
    double GetLength() const;
    double Evaluate(double t, double intensity, bool hd, bool transients, bool clamp) const;
    void EvaluateBuffer(double* out, const double* times, int count, bool hd, bool transients) const;
    std::vector<double> EvaluateMelodies(double t, bool hd, bool transients, double intensity) const;
    // The same into a caller's list, reusing its storage (cleared first).
    void EvaluateMelodies(double t, bool hd, bool transients, double intensity,
                          std::vector<double>& out) const;
    double GetFrequency(double t, bool hd, bool transients) const;
    std::vector<double> GetFrequencies(double t, bool hd, bool transients) const;
    void GetFrequencies(double t, bool hd, bool transients, std::vector<double>& out) const;
    double GetMeanFrequency(double t, bool hd, bool transients) const;
    int CountTransients(double start, double duration) const;
    bool GetTransients(double start, double duration, int capacity, double* times,
                       double* amplitudes, double* frequencies, int* types, int* melodyIndices,
                       int* noteIndices) const;
    bool AppendTransients(double start, double duration, std::vector<double>* records) const;
    // Largest amplitude sampled at rate per abscissa unit over the length, as PlainSum.
    double ComputeMaximum(int rate, bool hd, bool transients) const;

private:
    // The abscissa a looping perception evaluates t at: the single-precision remainder by its
    // length (NaN for a length of 0, which then finds no note).
    double Wrap(double t) const;
    double EvaluateAs(int method, double t, double intensity, bool hd, bool transients,
                      bool clamp) const;
};

} // namespace Pellora::HapticRenderer
