/*
 * Evaluates and edits a keyframed curve whose keys are taken to be in ascending time order.
 * Evaluate interpolates between the two keys around t, linearly or as a cubic Hermite segment
 * chosen by m_extrapolationStrategy, and holds the end values outside the keys. GetMeanValue and
 * GetLinearValue share ResolveSegment and HeldValue, so a caller may pass a segment index it kept
 * from an earlier call instead of paying for a scan. Phase queries treat the values as a frequency
 * course, integrate it, and cache the result on the keys the first time they are needed. The
 * editing methods add, insert, remove, rescale and split keys, and nothing re-sorts them
 * afterwards.
 */
#include "engine/materials/AnimationCurve.h"

#include "engine/materials/Sentinels.h"

#include <algorithm>
#include <stdexcept>

namespace Pellora::HapticRenderer {

void Keyframe::Set(double time, double value, double inSlope, double outSlope)
{
    m_time = time;
    m_value = value;
    m_inSlope = inSlope;
    m_outSlope = outSlope;
}

AnimationCurve::AnimationCurve(double length)
{
    // NaN also gives keys at 0 and 1.0, since NaN > 0.0 is false.
    const double end = length > 0.0 ? length : 1.0;
    m_keyframes.emplace_back(0.0, 0.0);
    m_keyframes.emplace_back(end, 0.0);
}

AnimationCurve::AnimationCurve(const double* pairs, int count, double minValue, double maxValue)
{
    if (pairs == nullptr) {
        // With a single key, EvaluateUnclamped returns maxValue for every t.
        m_keyframes.emplace_back(0.0, maxValue);
        return;
    }
    // Example: minValue 80 and maxValue 300 give a range of 220, so the pair (0.5, 0.5) becomes
    // the key (0.5, 190). A count of 5 reads two pairs.
    const double range = maxValue - minValue;
    // Only complete pairs: an odd count must not read past the array.
    for (int i = 0; i + 1 < count; i += 2)
        m_keyframes.emplace_back(pairs[i], pairs[i + 1] * range + minValue);
}

double AnimationCurve::Evaluate(double t, bool clamp) const
{
    const double v = EvaluateUnclamped(t);
    return clamp ? ClampToUnit(v) : v;
}

double AnimationCurve::EvaluateUnclamped(double t) const
{
    const std::size_t n = m_keyframes.size();
    if (n == 0)
        return 0.0;
    if (n == 1)
        return m_keyframes[0].m_value;
    // Both ends always hold their key's value, whatever m_beforeFirstKeyMode and
    // m_afterLastKeyMode say.
    if (t <= m_keyframes[0].m_time)
        return m_keyframes[0].m_value;
    if (t >= m_keyframes[n - 1].m_time)
        return m_keyframes[n - 1].m_value;

    const int i = FindSegment(t);
    // Keys out of order or a NaN abscissa can leave no following key: hold the last value.
    if (i < 0 || static_cast<std::size_t>(i) + 1 >= n)
        return m_keyframes[n - 1].m_value;
    const Keyframe& k0 = m_keyframes[static_cast<std::size_t>(i)];
    const Keyframe& k1 = m_keyframes[static_cast<std::size_t>(i) + 1];
    const double t0 = k0.m_time, y0 = k0.m_value, t1 = k1.m_time, y1 = k1.m_value;

    switch (m_extrapolationStrategy) {
    case InterpolationLinear: {
        // Example: keys (0, 0) and (2, 1) at t = 0.5 give m = 0.5 and a value of 0.25.
        const double m = (y1 - y0) / (t1 - t0);
        return m * t + (y0 - m * t0);
    }
    // This is a cubic Hermite in power form. At d = 0 it gives y0 with slope s0, and at d = h it
    // gives y1 with slope s1. Missing slopes count as 0. Example: keys (0, 0) and (1, 1) with no
    // slopes at t = 0.5 give m = 1, c2 = 3, c3 = -2 and a value of 0.5.
    case InterpolationCubic: {
        const double h = t1 - t0;
        const double m = (y1 - y0) / h;
        const double s0 = k0.m_outSlope.value_or(0.0);
        const double s1 = k1.m_inSlope.value_or(0.0);
        const double d = t - t0;
        const double c2 = -(2.0 * s0 - 3.0 * m + s1) / h;
        const double c3 = (s0 - 2.0 * m + s1) / h / h;
        return y0 + d * (s0 + d * (c2 + d * c3));
    }
    default:
        // Any other strategy value yields kNoValue instead of a number from the keys.
        return kNoValue;
    }
}

int AnimationCurve::FindSegment(double t) const
{
    int segment = -1;
    for (const Keyframe& k : m_keyframes) {
        // The loop breaks only on a strictly later key, so a key exactly at t counts. With keys at
        // 0, 1 and 2, t = 1 gives 1. A NaN t never breaks, so the result is the last index.
        if (k.m_time > t)
            break;
        ++segment;
    }
    return segment;
}

int AnimationCurve::ResolveSegment(double t, int segment) const
{
    // A stale index, for example one kept from before keys were removed, falls back to a fresh
    // scan instead of indexing out of range.
    if (segment == kFindSegment || segment < kBeforeFirstKey || segment >= GetKeyframeCount())
        return FindSegment(t);
    return segment;
}

bool AnimationCurve::HeldValue(double t, int segment, double& value, const Keyframe*& k0,
                               const Keyframe*& k1) const
{
    if (m_keyframes.empty()) {
        value = kNoFrequency; // no key: no frequency, and no key is read
        return true;
    }
    const int i = ResolveSegment(t, segment);
    // Before the first key, key 0's value is held; from the last key on, that key's value is held.
    const std::size_t k = i == kBeforeFirstKey ? 0 : static_cast<std::size_t>(i);
    if (i == kBeforeFirstKey || k + 1 >= m_keyframes.size()) {
        value = m_keyframes[k].m_value;
        return true;
    }
    k0 = &m_keyframes[k];
    k1 = &m_keyframes[k + 1];
    return false;
}

double AnimationCurve::GetMeanValue(double t, bool /*hd*/, int segment) const
{
    double held;
    const Keyframe *k0 = nullptr, *k1 = nullptr;
    if (HeldValue(t, segment, held, k0, k1))
        return held;
    // Adding half the slope gives the mean of the straight line over [t0, t]. Example: keys (0,
    // 100) and (1, 200) at t = 0.5 give 125, the mean of 100 and 150.
    return k0->m_value + ((k1->m_value - k0->m_value) / (k1->m_time - k0->m_time)) / 2.0 * (t - k0->m_time);
}

double AnimationCurve::GetLinearValue(double t, bool /*hd*/, int segment) const
{
    double held;
    const Keyframe *k0 = nullptr, *k1 = nullptr;
    if (HeldValue(t, segment, held, k0, k1))
        return held;
    // The same keys at t = 0.5 give 150 here.
    return k0->m_value + (t - k0->m_time) * (k1->m_value - k0->m_value) / (k1->m_time - k0->m_time);
}

const Keyframe* AnimationCurve::GetKeyframe(int index) const
{
    if (index < 0 || index >= GetKeyframeCount())
        return nullptr;
    return &m_keyframes[static_cast<std::size_t>(index)];
}

double AnimationCurve::GetTimeSinceKeyframe(double t, int segment) const
{
    const int i = ResolveSegment(t, segment);
    // Before the first key, the elapsed time is counted from 0, not from key 0's time.
    if (i == kBeforeFirstKey)
        return t;
    return t - m_keyframes[static_cast<std::size_t>(i)].m_time;
}

double AnimationCurve::GetPhaseAtKeyframe(double t, double initialPhase, int segment) const
{
    const int i = ResolveSegment(t, segment);
    if (i == kBeforeFirstKey)
        return initialPhase;
    const Keyframe& k = m_keyframes[static_cast<std::size_t>(i)];
    // Any key without a cached phase triggers a recomputation of the whole curve. Once the cache
    // is filled, it is reused whatever initialPhase later calls pass.
    if (!k.m_cachedPhase)
        ComputePhases(initialPhase);
    return *k.m_cachedPhase;
}

bool AnimationCurve::ComputePhases(double initialPhase) const
{
    if (m_keyframes.empty())
        return true;
    const Keyframe& first = m_keyframes[0];
    // When key 0 is later than 0, the span [0, t0] is taken at key 0's value: 2π × t0 × v0.
    double phase = first.m_time == 0.0 ? initialPhase
                                       : initialPhase + kTwoPi * first.m_time * first.m_value;
    first.m_cachedPhase = phase;
    for (std::size_t i = 1; i < m_keyframes.size(); ++i) {
        const Keyframe& prev = m_keyframes[i - 1];
        const Keyframe& cur = m_keyframes[i];
        // Trapezoid step: π × Δt × (v0 + v1) equals 2π × Δt × the mean value. Example: keys (0,
        // 100) and (0.01, 200) add 3π.
        phase += kPi * (cur.m_time - prev.m_time) * (cur.m_value + prev.m_value);
        cur.m_cachedPhase = phase;
    }
    return true;
}

void AnimationCurve::SetKeyframe(int index, double time, double value, double inSlope,
                                 double outSlope)
{
    // An out-of-range index is ignored. Set does not reorder, so a new time can break the
    // ascending order.
    if (index < 0 || index >= GetKeyframeCount())
        return;
    m_keyframes[static_cast<std::size_t>(index)].Set(time, value, inSlope, outSlope);
}

int AnimationCurve::AddKeyframe(const Keyframe& key)
{
    if (m_keyframes.empty()) {
        m_keyframes.push_back(key);
        return 0;
    }
    if (m_keyframes[0].m_time > key.m_time) {
        m_keyframes.insert(m_keyframes.begin(), key);
        return 0;
    }
    for (std::size_t i = 0; i < m_keyframes.size(); ++i) {
        const double ti = m_keyframes[i].m_time;
        // An existing key with exactly the same time refuses the key with -3.
        if (ti == key.m_time)
            return -3;
        // A key at time 0 or below that is not before key 0 skips this branch and is appended at
        // the end.
        if (ti > key.m_time && key.m_time > 0.0) {
            m_keyframes.insert(m_keyframes.begin() + static_cast<std::ptrdiff_t>(i), key);
            return static_cast<int>(i);
        }
    }
    m_keyframes.push_back(key);
    return GetKeyframeCount() - 1;
}

int AnimationCurve::InsertKeyframe(const Keyframe& key)
{
    for (std::size_t i = 0; i < m_keyframes.size(); ++i) {
        const double ti = m_keyframes[i].m_time;
        if (ti == key.m_time)
            return -3;
        // Unlike AddKeyframe, this never appends: a key later than every key returns -4. Split
        // only inserts interior keys, which lie between the two keys already placed.
        if (ti > key.m_time && (i == 0 || key.m_time > 0.0)) {
            m_keyframes.insert(m_keyframes.begin() + static_cast<std::ptrdiff_t>(i), key);
            return static_cast<int>(i);
        }
    }
    return -4;
}

bool AnimationCurve::RemoveKeyframe(int index)
{
    // At least two keys are kept: a curve of two keys or fewer refuses.
    if (m_keyframes.size() <= 2 || index < 0 || index >= GetKeyframeCount())
        return false;
    m_keyframes.erase(m_keyframes.begin() + index);
    return true;
}

bool AnimationCurve::RemoveKeyframes(int first, int last)
{
    // Range removal keeps no minimum and can empty the curve.
    if (first < 0 || last >= GetKeyframeCount() || last < first)
        return false;
    m_keyframes.erase(m_keyframes.begin() + first, m_keyframes.begin() + last + 1);
    return true;
}

bool AnimationCurve::RemoveKeyframes(const int* indices, int n, bool sorted)
{
    if (!sorted)
        throw std::logic_error("Unordered deletion not implemented");
    if (n > 0 && indices == nullptr)
        return false;
    int k = GetKeyframeCount() - 1;
    int j = n - 1;
    // Both walks run from the end, so erasing a higher index never shifts a lower one still
    // waiting to be matched; the indices must be ascending. The loop stops with one key left.
    while (k >= 0 && j >= 0 && m_keyframes.size() > 1) {
        if (indices[j] == k) {
            m_keyframes.erase(m_keyframes.begin() + k);
            --j;
        }
        --k;
    }
    // True when at most one listed index was left unremoved. Example: {1, 3} on four keys removes
    // both and returns true.
    return j + 1 < 2;
}

bool AnimationCurve::SetKeyframeValues(const int* indices, int n, const double* values,
                                       int nValues, double maxValue)
{
    // Empty lists succeed without changing anything.
    if (n <= 0 || nValues <= 0)
        return true;
    // Too few values for the keys listed: refuse rather than read past the values.
    if (indices == nullptr || values == nullptr || (nValues > 1 && nValues < n))
        return false;
    for (int i = 0; i < n; ++i) {
        const int index = indices[i];
        if (index < 0 || index >= GetKeyframeCount())
            return false;
        // A single value goes to every listed key. Keys changed before a bad index stay changed
        // when false is returned.
        const double v = nValues == 1 ? values[0] : values[i];
        m_keyframes[static_cast<std::size_t>(index)].m_value = std::min(std::max(v, 0.0), maxValue);
    }
    return true;
}

bool AnimationCurve::ScaleTime(double factor)
{
    if (m_keyframes.empty())
        return false;
    for (Keyframe& k : m_keyframes)
        k.m_time *= factor;
    return true;
}

std::vector<CurvePtr> AnimationCurve::Split(double t) const
{
    std::vector<CurvePtr> parts;
    if (m_keyframes.empty())
        return parts;

    auto first = std::make_shared<AnimationCurve>();
    auto second = std::make_shared<AnimationCurve>();
    for (AnimationCurve* c : {first.get(), second.get()}) {
        c->m_extrapolationStrategy = m_extrapolationStrategy;
        c->m_beforeFirstKeyMode = m_beforeFirstKeyMode;
        c->m_afterLastKeyMode = m_afterLastKeyMode;
    }

    if (m_keyframes.size() == 1) {
        const Keyframe& k = m_keyframes[0];
        // The single key goes to the side where it falls, and the other side gets a key at 0 with
        // the same value.
        if (t > k.m_time) {
            first->m_keyframes.push_back(k);
            second->m_keyframes.emplace_back(0.0, k.m_value);
        } else {
            first->m_keyframes.emplace_back(0.0, k.m_value);
            Keyframe shifted = k;
            shifted.m_time -= t;
            second->m_keyframes.push_back(shifted);
        }
    } else {
        // The cut value is taken unclamped. The end keys are placed first so that InsertKeyframe
        // can slot the interior keys between them. Example: keys at 0, 1, 2 and 3 cut at 1.5 give
        // 0, 1, 1.5 and 0, 0.5, 1.5.
        const double v = EvaluateUnclamped(t);
        first->AddKeyframe(m_keyframes.front());
        first->AddKeyframe(Keyframe(t, v));
        second->AddKeyframe(Keyframe(0.0, v));
        second->AddKeyframe(m_keyframes.back());
        if (second->m_keyframes.size() > 1)
            second->m_keyframes[1].m_time -= t;
        for (std::size_t i = 1; i + 1 < m_keyframes.size(); ++i) {
            const Keyframe& k = m_keyframes[i];
            // An interior key exactly at t is dropped, since the cut key stands in its place.
            if (k.m_time < t) {
                first->InsertKeyframe(k);
            } else if (k.m_time > t) {
                Keyframe shifted = k;
                shifted.m_time -= t;
                second->InsertKeyframe(shifted);
            }
        }
    }
    parts.push_back(std::move(first));
    parts.push_back(std::move(second));
    return parts;
}

} // namespace Pellora::HapticRenderer
