#pragma once

#include "engine/materials/ICurve.h"

#include <optional>
#include <vector>

namespace Pellora::HapticRenderer {

// One key of an `AnimationCurve`; a plain value.
struct Keyframe {
    double m_time = 0.0;
    double m_value = 0.0;
    std::optional<double> m_inSlope;
    std::optional<double> m_outSlope;
    // Carrier phase (radians) reached at this key when the curve is a frequency course. A cache
    // filled on the first phase query, hence mutable; never serialised.
    mutable std::optional<double> m_cachedPhase;

    Keyframe() = default;
    Keyframe(double time, double value) : m_time(time), m_value(value) {}
    Keyframe(double time, double value, double inSlope, double outSlope)
        : m_time(time), m_value(value), m_inSlope(inSlope), m_outSlope(outSlope) {}

    // Sets time, value and both slopes; the cached phase stays.
    void Set(double time, double value, double inSlope, double outSlope);
    // Keys carry no tangent weights.
    bool IsWeighted() const { return false; }
};

// A keyframed curve. Evaluation assumes ascending key times; readers may append keys out of order
// and nothing sorts them.
class AnimationCurve : public ICurve {
public:
    std::vector<Keyframe> m_keyframes;
    int m_beforeFirstKeyMode = 3; // stored and copied; evaluation always holds the end values
    int m_afterLastKeyMode = 3;
    int m_extrapolationStrategy = InterpolationLinear;

    AnimationCurve() = default;
    // Keys (0, 0) and (length, 0); a length not above 0 gives 1.0.
    explicit AnimationCurve(double length);
    // Keys from (time, normalised value) pairs; values are mapped onto [minValue, maxValue].
    // Absent pairs give one key (0, maxValue); count counts doubles and an odd trailing double is
    // ignored.
    AnimationCurve(const double* pairs, int count, double minValue, double maxValue);
    AnimationCurve(const AnimationCurve&) = default;
    AnimationCurve& operator=(const AnimationCurve&) = default;

    double Evaluate(double t) const override { return Evaluate(t, true); }
    double Evaluate(double t, bool clamp) const;
    double EvaluateUnclamped(double t) const;
    double GetMeanValue(double t, bool hd, int segment = -2) const override;
    double GetLinearValue(double t, bool hd, int segment = -2) const override;
    int GetType() const override { return CurveAnimationCurve; }
    bool IsEmpty() const override { return m_keyframes.empty(); }
    std::vector<CurvePtr> Split(double t) const override;

    int GetKeyframeCount() const { return static_cast<int>(m_keyframes.size()); }
    // The key at index, or none.
    const Keyframe* GetKeyframe(int index) const;
    // Index of the last key at or before t (ties go to the later key); -1 before key 0 or without keys.
    int FindSegment(double t) const;
    double GetTimeSinceKeyframe(double t, int segment) const;
    // Phase accumulated up to the start of t's segment; fills the cache of every key on first use.
    double GetPhaseAtKeyframe(double t, double initialPhase, int segment) const;
    // Fills every key's cached phase (trapezoid integral of 2π × value). Const: it only fills the
    // cache, which copies of a note share through the shared curve.
    bool ComputePhases(double initialPhase) const;

    void SetKeyframe(int index, double time, double value, double inSlope, double outSlope);
    int AddKeyframe(const Keyframe& key);
    int InsertKeyframe(const Keyframe& key);
    bool RemoveKeyframe(int index);
    bool RemoveKeyframes(int first, int last);
    // Throws std::logic_error when sorted is false.
    bool RemoveKeyframes(const int* indices, int n, bool sorted);
    bool SetKeyframeValues(const int* indices, int n, const double* values, int nValues,
                           double maxValue);
    bool ScaleTime(double factor);

private:
    // A caller's segment, or the one found from t when it asks for that or passes an index the
    // curve does not have.
    int ResolveSegment(double t, int segment) const;
    // True with the value where the straight-line queries hold one (no key, before key 0, from
    // the last key on); otherwise false with the two keys of t's segment.
    bool HeldValue(double t, int segment, double& value, const Keyframe*& k0,
                   const Keyframe*& k1) const;
};

} // namespace Pellora::HapticRenderer
