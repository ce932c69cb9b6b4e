// Keyframed curves: interpolation forms, segment rules, phase accumulation and the editing
// operations, with values worked out by hand.
#include "engine/materials/AnimationCurve.h"
#include "engine/materials/Sentinels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using namespace Pellora::HapticRenderer;

// Keyframes are set straight into the vector in the given order, with no sorting. The int goes
// into m_extrapolationStrategy, which these tests use as the form: 0 linear, 1 cubic, 2 unknown.
AnimationCurve Keys(std::initializer_list<std::pair<double, double>> keys, int interpolation = 0)
{
    AnimationCurve c;
    for (const auto& k : keys)
        c.m_keyframes.emplace_back(k.first, k.second);
    c.m_extrapolationStrategy = interpolation;
    return c;
}

// The dynamic_cast to a reference throws std::bad_cast unless the curve is an AnimationCurve, so
// using Pairs on Split results also checks their type.
std::vector<std::pair<double, double>> Pairs(const ICurve& curve)
{
    std::vector<std::pair<double, double>> out;
    for (const Keyframe& k : dynamic_cast<const AnimationCurve&>(curve).m_keyframes)
        out.emplace_back(k.m_time, k.m_value);
    return out;
}

using PairList = std::vector<std::pair<double, double>>;

struct EvalCase { int interpolation; double t; double expected; };

// Cubic with no slopes at d = 0.25: 3(0.0625) - 2(0.015625) = 0.15625. At 0.75 it gives 0.84375.
// Both forms hold the end values outside [0, 1].
TEST(AnimationCurve, LinearAndCubicFormsHoldTheEndValues)
{
    const EvalCase cases[] = {
        {0, -1.0, 0.0}, {0, 0.0, 0.0}, {0, 0.25, 0.25}, {0, 1.0, 1.0}, {0, 5.0, 1.0},
        // Hermite ease without slopes: 3d^2 - 2d^3.
        {1, 0.5, 0.5}, {1, 0.25, 0.15625}, {1, 0.75, 0.84375}, {1, -2.0, 0.0}, {1, 3.0, 1.0},
    };
    for (const EvalCase& c : cases) {
        const AnimationCurve curve = Keys({{0, 0}, {1, 1}}, c.interpolation);
        EXPECT_DOUBLE_EQ(curve.Evaluate(c.t), c.expected) << c.interpolation << " at " << c.t;
    }
    // Slopes matching the chord make the cubic the straight line.
    AnimationCurve line = Keys({{0, 0}, {1, 1}}, 1);
    // With both slopes equal to the chord slope 1, the Hermite terms add up to d itself.
    line.m_keyframes[0].m_outSlope = 1.0;
    line.m_keyframes[1].m_inSlope = 1.0;
    EXPECT_DOUBLE_EQ(line.Evaluate(0.25), 0.25);
    EXPECT_DOUBLE_EQ(line.Evaluate(0.8), 0.8);
    // Mode fields are stored only: the end values are held whatever they say.
    AnimationCurve modes = Keys({{0, 0.2}, {1, 0.6}});
    modes.m_beforeFirstKeyMode = 0;
    modes.m_afterLastKeyMode = 7;
    EXPECT_DOUBLE_EQ(modes.Evaluate(-3.0), 0.2);
    EXPECT_DOUBLE_EQ(modes.Evaluate(9.0), 0.6);
}

TEST(AnimationCurve, SegmentsAndUnknownInterpolation)
{
    for (int interpolation : {0, 1}) {
        const AnimationCurve c = Keys({{0, 0}, {1, 0.7}, {2, 0.2}}, interpolation);
        // At an exact key time the segment starts at that key, and the key's value comes back in
        // both forms.
        EXPECT_EQ(c.FindSegment(1.0), 1);
        EXPECT_DOUBLE_EQ(c.Evaluate(1.0), 0.7);
    }
    const AnimationCurve c = Keys({{0, 0}, {1, 0.7}, {2, 0.2}});
    // Before the first key the segment is -1, at or after the last key it is the last index, and
    // on an empty curve it is -1.
    EXPECT_EQ(c.FindSegment(-0.5), -1);
    EXPECT_EQ(c.FindSegment(0.0), 0);
    EXPECT_EQ(c.FindSegment(1.5), 1);
    EXPECT_EQ(c.FindSegment(7.0), 2);
    EXPECT_EQ(AnimationCurve().FindSegment(0.0), -1);
    // Equal times: the last of them.
    EXPECT_EQ(Keys({{0, 0}, {1, 0.1}, {1, 0.2}, {2, 0}}).FindSegment(1.0), 2);

    // Form 2 is unknown: inside a segment the unclamped call gives kNoValue and Evaluate gives
    // -1.0. Past the last key, the held 0.25 comes back from both calls.
    const AnimationCurve odd = Keys({{0, 0}, {1, 0.5}, {2, 0.25}}, 2);
    EXPECT_DOUBLE_EQ(odd.EvaluateUnclamped(0.5), kNoValue);
    EXPECT_DOUBLE_EQ(odd.Evaluate(0.5), -1.0);
    EXPECT_DOUBLE_EQ(odd.EvaluateUnclamped(3.0), 0.25);
    EXPECT_DOUBLE_EQ(odd.Evaluate(3.0), 0.25);

    // Clamped and unclamped forms; an empty curve and a single key.
    const AnimationCurve big = Keys({{0, 0}, {1, 4}});
    // By default Evaluate clamps the chord value 2.0 down to 1.0; passing false returns 2.0
    // unchanged.
    EXPECT_DOUBLE_EQ(big.EvaluateUnclamped(0.5), 2.0);
    EXPECT_DOUBLE_EQ(big.Evaluate(0.5), 1.0);
    EXPECT_DOUBLE_EQ(big.Evaluate(0.5, false), 2.0);
    // An empty curve gives 0.0, and a single key holds its value at every t.
    EXPECT_DOUBLE_EQ(AnimationCurve().Evaluate(0.3), 0.0);
    EXPECT_DOUBLE_EQ(Keys({{5, 0.4}}).Evaluate(-9.0), 0.4);

    // A NaN abscissa reads no key that is not there.
    const double v = Keys({{0, 0.1}, {1, 0.9}}).EvaluateUnclamped(std::nan(""));
    EXPECT_TRUE(v == 0.1 || v == 0.9);
}

// 125 is the mean of key 0's 100 and the chord value 150 at t = 0.5; the cubic would give about
// 118.75, so the mean follows the chord.
TEST(AnimationCurve, MeanAndLinearValues)
{
    const AnimationCurve c = Keys({{0, 100}, {1, 200}}, 1);
    EXPECT_DOUBLE_EQ(c.GetMeanValue(0.5, true), 125.0);
    EXPECT_DOUBLE_EQ(c.GetLinearValue(0.5, false), 150.0); // whatever the interpolation
    EXPECT_DOUBLE_EQ(c.GetMeanValue(3.0, true), 200.0);
    EXPECT_DOUBLE_EQ(c.GetLinearValue(3.0, true), 200.0);
    EXPECT_DOUBLE_EQ(c.GetMeanValue(-1.0, true), 100.0);
    // An explicit segment of -1 reads key 0's value, and segment 1 (the last key) reads 200
    // regardless of t.
    EXPECT_DOUBLE_EQ(c.GetMeanValue(0.5, true, -1), 100.0);
    EXPECT_DOUBLE_EQ(c.GetLinearValue(0.5, true, 1), 200.0);
    EXPECT_DOUBLE_EQ(Keys({{2, 80}}).GetMeanValue(5.0, true), 80.0);
    // No key: no frequency, and a segment the curve does not have is found again from t.
    EXPECT_DOUBLE_EQ(AnimationCurve().GetMeanValue(0.5, true), kNoFrequency);
    EXPECT_DOUBLE_EQ(AnimationCurve().GetLinearValue(0.5, true), kNoFrequency);
    EXPECT_DOUBLE_EQ(AnimationCurve().GetMeanValue(0.5, true, 3), kNoFrequency);
    EXPECT_DOUBLE_EQ(c.GetLinearValue(0.5, true, 9), 150.0);
    // With -2 the segment is found from t: key 1 at time 1, so the result is 0.25. With -1 or 0 it
    // is measured from time 0.
    EXPECT_DOUBLE_EQ(c.GetTimeSinceKeyframe(1.25, -2), 0.25);
    EXPECT_DOUBLE_EQ(c.GetTimeSinceKeyframe(1.25, -1), 1.25);
    EXPECT_DOUBLE_EQ(c.GetTimeSinceKeyframe(1.25, 0), 1.25);
}

// The phase is taken at the segment's key, not at t: t = 1.5 falls in segment 1, giving 2π × 150
// Hz mean × 1 s = 300π.
TEST(AnimationCurve, PhasesAccumulateOnceAndStayCached)
{
    const AnimationCurve a = Keys({{0, 100}, {1, 200}});
    EXPECT_NEAR(a.GetPhaseAtKeyframe(1.5, 0.0, -2), 300.0 * kPi, 1e-9);
    // Before key 0 the initial phase is returned unchanged.
    EXPECT_DOUBLE_EQ(a.GetPhaseAtKeyframe(-1.0, 0.7, -2), 0.7); // before key 0: the initial phase

    // Before key 0, 100 Hz is held from time 0: 2π × 100 × 0.5 = 100π. Key 1 then adds 2π × 150 ×
    // 0.5 for a total of 250π.
    const AnimationCurve b = Keys({{0.5, 100}, {1, 200}});
    EXPECT_TRUE(b.ComputePhases(0.0));
    EXPECT_NEAR(*b.m_keyframes[0].m_cachedPhase, 100.0 * kPi, 1e-12);
    EXPECT_NEAR(*b.m_keyframes[1].m_cachedPhase, 250.0 * kPi, 1e-12);

    // Filled on first demand; a later initial phase or edit does not refresh it.
    AnimationCurve c = Keys({{0, 10}, {2, 30}});
    EXPECT_FALSE(c.m_keyframes[1].m_cachedPhase.has_value());
    const double first = c.GetPhaseAtKeyframe(2.5, 1.0, -2);
    // Key 0 takes the initial phase 1.0, then 2π × 20 Hz mean × 2 s adds 80π.
    EXPECT_NEAR(first, 1.0 + kPi * 2.0 * 40.0, 1e-12);
    EXPECT_DOUBLE_EQ(*c.m_keyframes[0].m_cachedPhase, 1.0);
    // A different initial phase returns the cached value.
    EXPECT_DOUBLE_EQ(c.GetPhaseAtKeyframe(2.5, 5.0, -2), first);
    c.ScaleTime(2.0);
    // After scaling, key 1 sits at time 4, but the cached phase is unchanged.
    EXPECT_DOUBLE_EQ(c.GetPhaseAtKeyframe(5.0, 5.0, 1), first);
    // A copy carries the cache.
    const AnimationCurve copy = c;
    EXPECT_DOUBLE_EQ(*copy.m_keyframes[1].m_cachedPhase, first);

    // An empty curve computes phases successfully and answers the initial phase.
    AnimationCurve empty;
    EXPECT_TRUE(empty.ComputePhases(3.0));
    EXPECT_TRUE(empty.m_keyframes.empty());
    EXPECT_DOUBLE_EQ(empty.GetPhaseAtKeyframe(1.0, 3.0, -2), 3.0);
}

// Pairs are read as (time, unit value) and mapped into [min, max]: 0.5 becomes 150. A null array
// gives one key at (0, max), and a count below 2 gives no keys.
TEST(AnimationCurve, Constructors)
{
    const double pairs[] = {0, 0.5, 1, 1};
    EXPECT_EQ(Pairs(AnimationCurve(pairs, 4, 100, 200)), (PairList{{0, 150}, {1, 200}}));
    EXPECT_EQ(Pairs(AnimationCurve(nullptr, 4, 100, 200)), (PairList{{0, 200}}));
    EXPECT_EQ(Pairs(AnimationCurve(pairs, 1, 100, 200)), PairList{});
    // An odd count reads complete pairs only (the heap array lets the sanitizer see an overrun).
    const std::vector<double> three = {0, 0.5, 1};
    EXPECT_EQ(Pairs(AnimationCurve(three.data(), 3, 100, 200)), (PairList{{0, 150}}));
    // Keys keep the array's order.
    const double unordered[] = {1, 0, 0, 1};
    EXPECT_EQ(Pairs(AnimationCurve(unordered, 4, 0, 1)), (PairList{{1, 0}, {0, 1}}));

    // A flat zero from 0 to the duration; a duration of 0 or less falls back to 1.
    EXPECT_EQ(Pairs(AnimationCurve(0.0)), (PairList{{0, 0}, {1, 0}}));
    EXPECT_EQ(Pairs(AnimationCurve(-3.0)), (PairList{{0, 0}, {1, 0}}));
    EXPECT_EQ(Pairs(AnimationCurve(2.5)), (PairList{{0, 0}, {2.5, 0}}));

    const AnimationCurve d;
    EXPECT_EQ(d.m_beforeFirstKeyMode, 3);
    EXPECT_EQ(d.m_afterLastKeyMode, 3);
    EXPECT_EQ(d.m_extrapolationStrategy, 0);
    EXPECT_EQ(d.GetType(), 1);
    EXPECT_TRUE(d.IsEmpty());

    Keyframe k(1, 2);
    k.m_cachedPhase = 4.0;
    // Set replaces time, value and both slopes but keeps the cached phase. Slopes are unset by
    // default.
    k.Set(3, 5, 0.5, -0.5);
    EXPECT_EQ(k.m_time, 3);
    EXPECT_EQ(k.m_value, 5);
    EXPECT_EQ(k.m_inSlope, 0.5);
    EXPECT_EQ(k.m_outSlope, -0.5);
    EXPECT_EQ(k.m_cachedPhase, 4.0);
    EXPECT_FALSE(k.IsWeighted());
    EXPECT_FALSE(Keyframe(1, 2).m_inSlope.has_value());
}

TEST(AnimationCurve, AddInsertAndRemoveKeys)
{
    AnimationCurve c = Keys({{0, 0}, {1, 1}});
    // AddKeyframe returns the insertion index, appends past the end (2), and gives -3 for a time
    // already present.
    EXPECT_EQ(c.AddKeyframe(Keyframe(1, 5)), -3);
    EXPECT_EQ(c.AddKeyframe(Keyframe(2, 5)), 2);
    EXPECT_EQ(c.AddKeyframe(Keyframe(0.5, 5)), 1);
    EXPECT_EQ(c.AddKeyframe(Keyframe(-1, 5)), 0);
    EXPECT_EQ(c.GetKeyframeCount(), 5);
    EXPECT_EQ(AnimationCurve().AddKeyframe(Keyframe(4, 4)), 0);

    AnimationCurve d = Keys({{0, 0}, {1, 1}});
    // InsertKeyframe refuses times past the last key, and any key on an empty curve, with -4.
    // Duplicates give -3.
    EXPECT_EQ(d.InsertKeyframe(Keyframe(3, 0)), -4);
    EXPECT_EQ(d.InsertKeyframe(Keyframe(1, 0)), -3);
    EXPECT_EQ(d.InsertKeyframe(Keyframe(0.5, 0)), 1);
    EXPECT_EQ(d.InsertKeyframe(Keyframe(-1, 0)), 0);
    EXPECT_EQ(AnimationCurve().InsertKeyframe(Keyframe(1, 0)), -4);

    AnimationCurve two = Keys({{0, 0}, {1, 1}});
    // A single removal cannot take the curve below two keys. Index 3 on a three-key curve is out
    // of range.
    EXPECT_FALSE(two.RemoveKeyframe(0));
    EXPECT_EQ(two.GetKeyframeCount(), 2);
    AnimationCurve three = Keys({{0, 0}, {1, 1}, {2, 0}});
    EXPECT_FALSE(three.RemoveKeyframe(3));
    EXPECT_TRUE(three.RemoveKeyframe(1));
    EXPECT_EQ(Pairs(three), (PairList{{0, 0}, {2, 0}}));

    AnimationCurve range = Keys({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    // The range is inclusive. It is refused when negative, past the end or reversed, and unlike
    // single removal it can empty the curve.
    EXPECT_FALSE(range.RemoveKeyframes(-1, 1));
    EXPECT_FALSE(range.RemoveKeyframes(2, 4));
    EXPECT_FALSE(range.RemoveKeyframes(2, 1));
    EXPECT_TRUE(range.RemoveKeyframes(1, 2));
    EXPECT_EQ(Pairs(range), (PairList{{0, 0}, {3, 3}}));
    EXPECT_TRUE(range.RemoveKeyframes(0, 1));
    EXPECT_TRUE(range.IsEmpty());

    AnimationCurve listed = Keys({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    const int idx[] = {1, 3};
    // An unsorted removal list throws std::logic_error with this exact message.
    try {
        listed.RemoveKeyframes(idx, 2, false);
        ADD_FAILURE() << "expected a logic error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Unordered deletion not implemented");
    }
    EXPECT_TRUE(listed.RemoveKeyframes(idx, 2, true));
    EXPECT_EQ(Pairs(listed), (PairList{{0, 0}, {2, 2}, {4, 4}}));
    const int far[] = {1, 9, 10}; // the walk stalls on 10: three entries left
    EXPECT_FALSE(listed.RemoveKeyframes(far, 3, true));
    EXPECT_EQ(listed.GetKeyframeCount(), 3);
    const int all[] = {0, 1, 2}; // stops with one key left, one entry unremoved
    EXPECT_TRUE(listed.RemoveKeyframes(all, 3, true));
    EXPECT_EQ(Pairs(listed), (PairList{{0, 0}}));

    // GetKeyframe returns null out of range. SetKeyframe with index 4 changes nothing, and index 0
    // sets time 0.5, value 0.25 and slopes 1 and 2.
    EXPECT_EQ(listed.GetKeyframe(-1), nullptr);
    EXPECT_EQ(listed.GetKeyframe(1), nullptr);
    ASSERT_NE(listed.GetKeyframe(0), nullptr);
    listed.SetKeyframe(4, 9, 9, 0, 0);
    listed.SetKeyframe(0, 0.5, 0.25, 1, 2);
    EXPECT_EQ(listed.GetKeyframe(0)->m_value, 0.25);
    EXPECT_EQ(listed.GetKeyframe(0)->m_outSlope, 2.0);
}

TEST(AnimationCurve, SetValuesAndScaleTime)
{
    AnimationCurve c = Keys({{0, 0}, {1, 0}, {2, 0}});
    const int idx[] = {0, 2};
    const double one[] = {0.7};
    // A single value is applied to every listed index.
    EXPECT_TRUE(c.SetKeyframeValues(idx, 2, one, 1, 1.0));
    EXPECT_EQ(Pairs(c), (PairList{{0, 0.7}, {1, 0}, {2, 0.7}}));
    const double two[] = {-1, 5};
    // With factor 2, the values -1 and 5 land on 0 and 2, so the results stay within 0 and the
    // factor.
    EXPECT_TRUE(c.SetKeyframeValues(idx, 2, two, 2, 2.0));
    EXPECT_EQ(Pairs(c), (PairList{{0, 0}, {1, 0}, {2, 2}}));
    // Zero counts succeed and change nothing.
    EXPECT_TRUE(c.SetKeyframeValues(idx, 0, two, 2, 2.0));
    EXPECT_TRUE(c.SetKeyframeValues(idx, 2, two, 0, 2.0));
    const int bad[] = {1, 7, 0};
    const double three[] = {0.1, 0.2, 0.3};
    // Index 7 fails the call, but key 1 was already set to 0.1 and keeps it.
    EXPECT_FALSE(c.SetKeyframeValues(bad, 3, three, 3, 1.0));
    EXPECT_EQ(Pairs(c), (PairList{{0, 0}, {1, 0.1}, {2, 2}})); // set before the bad index stays
    // Fewer values than keys listed: refused before anything is read or set.
    const int all[] = {0, 1, 2};
    const std::vector<double> short_ = {0.5, 0.6};
    EXPECT_FALSE(c.SetKeyframeValues(all, 3, short_.data(), 2, 1.0));
    EXPECT_EQ(Pairs(c), (PairList{{0, 0}, {1, 0.1}, {2, 2}}));

    // Scaling an empty curve fails. A factor of 0.5 halves every time.
    EXPECT_FALSE(AnimationCurve().ScaleTime(2.0));
    EXPECT_TRUE(c.ScaleTime(0.5));
    EXPECT_EQ(Pairs(c), (PairList{{0, 0}, {0.5, 0.1}, {1, 2}}));
}

TEST(AnimationCurve, Split)
{
    AnimationCurve c = Keys({{0, 0}, {1, 1}});
    c.m_beforeFirstKeyMode = 5;
    // The first part ends in a new key at 0.5 holding the evaluated value. The second part is
    // shifted back to start at 0, and the mode fields are copied.
    std::vector<CurvePtr> parts = c.Split(0.5);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(Pairs(*parts[0]), (PairList{{0, 0}, {0.5, 0.5}}));
    EXPECT_EQ(Pairs(*parts[1]), (PairList{{0, 0.5}, {0.5, 1}}));
    EXPECT_EQ(dynamic_cast<AnimationCurve&>(*parts[1]).m_beforeFirstKeyMode, 5);

    AnimationCurve inner = Keys({{0, 0}, {0.25, 0.5}, {0.5, 0.9}, {1, 1}}, 1);
    // Splitting at an existing key adds no extra key; both parts share the 0.9, and the form is
    // copied.
    parts = inner.Split(0.5);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(Pairs(*parts[0]), (PairList{{0, 0}, {0.25, 0.5}, {0.5, 0.9}}));
    EXPECT_EQ(Pairs(*parts[1]), (PairList{{0, 0.9}, {0.5, 1}}));
    EXPECT_EQ(dynamic_cast<AnimationCurve&>(*parts[0]).m_extrapolationStrategy, 1);

    // With one key, the part on the key's side keeps it shifted, and the other part gets the held
    // value at time 0. An empty curve yields no parts.
    parts = Keys({{0.2, 0.6}}).Split(0.5);
    EXPECT_EQ(Pairs(*parts[0]), (PairList{{0.2, 0.6}}));
    EXPECT_EQ(Pairs(*parts[1]), (PairList{{0, 0.6}}));
    parts = Keys({{0.8, 0.6}}).Split(0.5);
    EXPECT_EQ(Pairs(*parts[0]), (PairList{{0, 0.6}}));
    EXPECT_EQ(Pairs(*parts[1]), (PairList{{0.8 - 0.5, 0.6}}));
    EXPECT_TRUE(AnimationCurve().Split(0.5).empty());
}

} // namespace
