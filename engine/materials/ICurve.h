#pragma once

#include <memory>
#include <vector>

namespace Pellora::HapticRenderer {

// `CurveType`: tells the curve families apart.
enum CurveType : int {
    CurveNone = -1,
    CurvePeriodicSignal = 0,
    CurveAnimationCurve = 1,
};

// `InterpolationType`, held in an `AnimationCurve`'s `m_extrapolationStrategy`.
enum InterpolationType : int {
    InterpolationUnknown = -1,
    InterpolationLinear = 0,
    InterpolationCubic = 1,
};

class ICurve;
using CurvePtr = std::shared_ptr<ICurve>;

// A curve of one variable: an envelope, a frequency course or a carrier wave. Curves are shared by
// every note copy that refers to them.
class ICurve {
public:
    virtual ~ICurve() = default;

    virtual double Evaluate(double t) const = 0;
    // Mean value from the start of t's segment up to t (the mean frequency that drives a carrier).
    virtual double GetMeanValue(double t, bool hd, int segment = -2) const = 0;
    // Value at t by straight-line interpolation (the instantaneous frequency).
    virtual double GetLinearValue(double t, bool hd, int segment = -2) const = 0;
    virtual int GetType() const = 0;
    virtual bool IsEmpty() const = 0;
    // Two new curves (before t, and after t counted from t), or none.
    virtual std::vector<CurvePtr> Split(double t) const = 0;

protected:
    ICurve() = default;
    ICurve(const ICurve&) = default;
    ICurve& operator=(const ICurve&) = default;
};

} // namespace Pellora::HapticRenderer
